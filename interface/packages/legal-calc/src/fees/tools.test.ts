import { describe, expect, it } from 'vitest';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { computeFeeCard } from './fee-tool.ts';
import { computeInterestCard, interestTool, type InterestInputs } from './interest-tool.ts';

const today: CalendarDate = { y: 2026, m: 8, d: 5 };

describe('诉讼费计算', () => {
  it('shows the full fee for the ordinary procedure with both side fees', () => {
    const card = computeFeeCard({ amount: '1,000,000', procedure: '普通程序' });
    expect(card).toMatchObject({ label: '案件受理费', value: '13,800', prefix: '¥' });
    expect(card.chip).toBeUndefined();
    expect(card.rows).toEqual([
      { label: '财产保全费', value: '¥ 5,000' },
      { label: '申请执行费', value: '¥ 12,400' },
    ]);
  });

  it.each(['简易程序', '调解/撤诉'])('halves the acceptance fee only under %s', (procedure) => {
    const card = computeFeeCard({ amount: '50万', procedure });
    expect(card).toMatchObject({ value: '4,400', chip: '减半交纳', hint: `${procedure}减半，全额为 ¥ 8,800` });
    // The side fees are computed on the same amount and never halved.
    expect(card.rows.map((row) => row.value)).toEqual(['¥ 3,020', '¥ 7,400']);
  });

  it.each<[string, string]>([
    ['', '填写争议标的额后自动估算'],
    ['0', '填写争议标的额后自动估算'],
    ['-5', '填写争议标的额后自动估算'],
    ['abc', '填写争议标的额后自动估算'],
    ['1000000000001', '金额过大，请核对标的额'],
  ])('gives no value for %j', (amount, hint) => {
    expect(computeFeeCard({ amount, procedure: '普通程序' })).toMatchObject({ value: null, hint, rows: [] });
  });
});

describe('利息计算', () => {
  const ordinary: InterestInputs = { type: '普通利息', amount: '100000', rate: '3', start: '2026-01-01', end: '2026-12-31' };

  it('counts the start day and not the end day', () => {
    const card = computeInterestCard(ordinary, today);
    expect(card).toMatchObject({ label: '利息', value: '2,991.78', prefix: '¥', chip: '364 天' });
    expect(card.rows).toEqual([{ label: '本息合计', value: '¥ 102,991.78' }]);
  });

  it('reads an amount written in capital figures', () => {
    expect(computeInterestCard({ ...ordinary, amount: '壹拾万元整' }, today)).toMatchObject({ value: '2,991.78' });
  });

  it.each<[Partial<InterestInputs>, string]>([
    [{ amount: '' }, '填齐金额与起止日期后自动计算（单利，计头不计尾）'],
    [{ end: '' }, '填齐金额与起止日期后自动计算（单利，计头不计尾）'],
    [{ end: '2026-01-01' }, '填齐金额与起止日期后自动计算（单利，计头不计尾）'],
    [{ end: '2025-12-01' }, '填齐金额与起止日期后自动计算（单利，计头不计尾）'],
    [{ amount: '2000000000000' }, '金额过大，请核对本金'],
    [{ rate: '' }, '填写有效的年利率（%）后自动计算'],
    [{ rate: '0' }, '填写有效的年利率（%）后自动计算'],
  ])('gives no value for %j', (change, hint) => {
    expect(computeInterestCard({ ...ordinary, ...change }, today)).toMatchObject({ value: null, hint });
  });

  it('marks the preset whose rate equals the field and fills the field from a preset', () => {
    const start = interestTool.initialValues();
    const chosenPreset = (values: typeof start) =>
      interestTool.view(values, today).fields.find((f) => f.key === 'ratePreset');
    expect(chosenPreset(start)).toMatchObject({ chosen: '1年期LPR 3.0%' });
    const picked = interestTool.change(start, 'ratePreset', 'LPR×4 12%');
    expect(picked['rate']).toBe('12');
    expect(chosenPreset(interestTool.change(picked, 'rate', '4.50'))).toMatchObject({ chosen: 'LPR×1.5 4.5%' });
    expect(chosenPreset(interestTool.change(picked, 'rate', '5'))).toMatchObject({ chosen: null });
  });

  it('leaves delayed-performance interest to the one calculator that computes it', () => {
    const values = interestTool.change({ ...interestTool.initialValues(), amount: '100000', start: '2026-01-01', end: '2026-04-11' }, 'type', '迟延履行利息');
    const view = interestTool.view(values, today);
    expect(view.kicker).toBe('迟延履行期间');
    expect(view.fields.map((f) => f.label)).toEqual(['利息类型']);
    expect(view.card).toMatchObject({ label: '加倍部分债务利息', value: null });
    expect(view.pointer).toEqual({ label: '打开「迟延履行利息」计算器', serverCalculator: 'delayed-performance' });
  });
});
