import { describe, expect, it } from 'vitest';
import { interestText } from './executionCodes';
import { newObligationForm, obligationPayload, obligationSavable, type ObligationForm } from './obligationForm';

describe('obligation form', () => {
  const base: ObligationForm = { ...newObligationForm('t1'), description: ' 支付货款 ', principal: '100000.5' };

  it.each<[string, Partial<ObligationForm>, boolean]>([
    ['monetary without interest', {}, true],
    ['no title', { titleId: '' }, false],
    ['no principal', { principal: '' }, false],
    ['principal with three decimals', { principal: '1.001' }, false],
    ['fixed rate without start', { interestKind: 'fixed', rate: '3.45' }, false],
    ['fixed rate with start', { interestKind: 'fixed', rate: '3.45', from: '2025-01-01' }, true],
    ['lpr multiple zero', { interestKind: 'lpr', multiple: '0', from: '2025-01-01' }, false],
    ['behaviour needs no principal', { kind: 'non_monetary', principal: '' }, true],
  ])('%s', (_name, changes, savable) => {
    expect(obligationSavable({ ...base, ...changes })).toBe(savable);
  });

  it('sends amounts as exact decimal text and leaves title and kind out of an edit', () => {
    const form = { ...base, fees: '2,000', interestKind: 'lpr', multiple: '1.5', from: '2025-01-01', delayFrom: '2025-03-01' };
    expect(obligationPayload(form, false)).toEqual({
      titleId: 't1', kind: 'monetary', description: '支付货款', principal: '100000.50', fees: '2000',
      interestSpec: { kind: 'lpr', multiple: 1.5, from: '2025-01-01' }, delayFrom: '2025-03-01',
    });
    expect(obligationPayload({ ...form, fees: '', status: 'settled' }, true)).toEqual({
      status: 'settled', description: '支付货款', principal: '100000.50', fees: '0',
      interestSpec: { kind: 'lpr', multiple: 1.5, from: '2025-01-01' }, delayFrom: '2025-03-01',
    });
    expect(obligationPayload({ ...base, kind: 'non_monetary', description: '腾退房屋' }, false)).toEqual({
      titleId: 't1', kind: 'non_monetary', description: '腾退房屋', delayFrom: null,
    });
  });

  it.each([
    [{ kind: 'none' }, '不计息'],
    [{ kind: 'lpr', multiple: 1.5, from: '2025-01-01' }, 'LPR × 1.5 · 自 2025-01-01'],
    [{ kind: 'fixed', annualRatePercent: 3.45, from: '2025-01-01', to: '2025-12-31' }, '年利率 3.45% · 自 2025-01-01 至 2025-12-31'],
  ])('interest %j reads %s', (spec, expected) => {
    expect(interestText(spec)).toBe(expected);
  });
});
