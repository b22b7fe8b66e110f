import { describe, expect, it } from 'vitest';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { deadlineTool } from './deadline-tool.ts';
import { computeLimitationCard } from './limitation-card.ts';
import { computePeriodCard, type PeriodInputs } from './period-card.ts';

const today: CalendarDate = { y: 2026, m: 8, d: 5 };
const d = (text: string): CalendarDate => {
  const [y, m, day] = text.split('-').map(Number);
  return { y: y!, m: m!, d: day! };
};
const APPEAL = '上诉期 · 判决 15日';

describe('期间推算', () => {
  const inputs = (change: Partial<PeriodInputs>): PeriodInputs => ({ start: '', period: APPEAL, customDays: '', ...change });

  it('rolls a Saturday due date to Monday and counts the days left', () => {
    const card = computePeriodCard(inputs({ start: '2026-07-17' }), { y: 2026, m: 7, d: 20 });
    expect(card).toMatchObject({
      label: '届满日 · 上诉期 · 判决 15日',
      value: '2026-08-03',
      suffix: '周一',
      chip: '周末已顺延',
      hint: '距今剩余 14 天',
      rows: [],
    });
    expect(card.note).toBe(
      '民事诉讼法第一百七十一条：自判决书送达之日起算，开始之日不算入。届满日逢周末或法定节假日顺延至其后第一个工作日，调休上班日按工作日计（民事诉讼法第八十五条、民法典第二百零三条）；节假日表未覆盖的年份只按周末顺延，请人工核对。',
    );
  });

  it('says how long ago a past due date expired', () => {
    expect(computePeriodCard(inputs({ start: '2026-07-17' }), d('2026-08-05')).hint).toBe('已届满 2 天');
    expect(computePeriodCard(inputs({ start: '2026-07-17' }), d('2026-08-03')).hint).toBe('距今剩余 0 天');
    // Beyond the holiday table the lawyer is asked to check the holidays by hand.
    expect(computePeriodCard(inputs({ start: '2026-12-20' }), d('2026-12-21')).hint).toBe('距今剩余 14 天，法定节假日请人工核对');
  });

  it('keeps a period that never rolls on a Saturday', () => {
    const card = computePeriodCard(inputs({ start: '2026-03-04', period: '查封动产 2年' }), today);
    expect(card).toMatchObject({ value: '2028-03-04', suffix: '周六' });
    expect(card.chip).toBeUndefined();
    expect(card.note).toBe(
      '民诉法解释第四百八十五条：自查封、扣押之日起算；续封须在届满前办理。按自然日到期，不因节假日顺延（在押期间、查封冻结与名单期限均如此）。',
    );
  });

  it('uses a custom day count in place of the chips', () => {
    const card = computePeriodCard(inputs({ start: '2026-08-05', customDays: ' 60 ' }), today);
    expect(card).toMatchObject({ label: '届满日 · 60 天', value: '2026-10-08', chip: '节假日已顺延' });
    expect(card.rows).toEqual([{ label: '法定节假日', value: '2026-10-04 逢国庆节假期，依法顺延至 2026-10-08 周四' }]);
    expect(card.note).toMatch(/^期间开始之日不算入、自次日起算（民诉法第八十五条）。届满日逢周末或法定节假日顺延/);
  });

  it.each(['0', '36501', '7.5', '-3', 'abc'])('refuses the custom day count %j', (customDays) => {
    expect(computePeriodCard(inputs({ start: '2026-08-05', customDays }), today)).toMatchObject({
      value: null,
      hint: '自定义天数需为 1~36500 的整数',
    });
  });

  it('asks for a start date', () => {
    expect(computePeriodCard(inputs({ start: '8月32日' }), today)).toMatchObject({
      value: null,
      hint: '填写起算事件日后自动推算，支持「今天 / 下周一 / 7月26」',
    });
  });

  // The headline is the statutory last day: holidays defer it, worked weekend days keep it.
  it.each<[string, string, string, string | undefined, { label: string; value: string } | null]>([
    [APPEAL, '2026-09-16', '2026-10-08', '节假日已顺延', { label: '法定节假日', value: '2026-10-01 逢国庆节假期，依法顺延至 2026-10-08 周四' }],
    [APPEAL, '2026-09-18', '2026-10-08', '节假日已顺延', { label: '法定节假日', value: '2026-10-03 逢国庆节假期，依法顺延至 2026-10-08 周四' }],
    [APPEAL, '2026-09-25', '2026-10-10', undefined, { label: '调休上班日', value: '2026-10-10 周六为国庆节调休上班日，依法届满日仍为该日' }],
    [APPEAL, '2025-09-18', '2025-10-09', '节假日已顺延', { label: '法定节假日', value: '2025-10-03 逢国庆节假期，依法顺延至 2025-10-09 周四' }],
    [APPEAL, '2025-09-21', '2025-10-09', '节假日已顺延', { label: '法定节假日', value: '2025-10-06 逢中秋节假期，依法顺延至 2025-10-09 周四' }],
    [APPEAL, '2025-09-12', '2025-09-28', '周末已顺延', { label: '调休上班日', value: '2025-09-28 周日为国庆节调休上班日，依法届满日为该日' }],
    [APPEAL, '2026-02-01', '2026-02-24', '节假日已顺延', { label: '法定节假日', value: '2026-02-16 逢春节假期，依法顺延至 2026-02-24 周二' }],
    [APPEAL, '2026-01-30', '2026-02-14', undefined, { label: '调休上班日', value: '2026-02-14 周六为春节调休上班日，依法届满日仍为该日' }],
    [APPEAL, '2025-01-11', '2025-01-26', undefined, { label: '调休上班日', value: '2025-01-26 周日为春节调休上班日，依法届满日仍为该日' }],
    ['申请再审 6个月', '2025-08-31', '2026-02-28', undefined, { label: '调休上班日', value: '2026-02-28 周六为春节调休上班日，依法届满日仍为该日' }],
    ['审查批捕 7日', '2026-09-24', '2026-10-01', undefined, { label: '法定节假日', value: '2026-10-01 逢国庆节假期，本期间不因节假日顺延' }],
    ['审查批捕 7日', '2026-10-03', '2026-10-10', undefined, { label: '调休上班日', value: '2026-10-10 周六为国庆节调休上班日' }],
    ['查封动产 2年', '2026-03-04', '2028-03-04', undefined, { label: '法定节假日', value: '节假日表未覆盖 2028 年，请人工核对' }],
    ['申请再审 6个月', '2026-08-31', '2027-03-01', '周末已顺延', { label: '法定节假日', value: '节假日表未覆盖 2027 年，请人工核对' }],
    [APPEAL, '2026-07-17', '2026-08-03', '周末已顺延', null],
  ])('%s from %s', (label, start, due, chip, row) => {
    const card = computePeriodCard(inputs({ start, period: label }), today);
    expect(card.value).toBe(due);
    expect(card.chip).toBe(chip);
    expect(card.rows).toEqual(row ? [row] : []);
  });
});

describe('诉讼时效', () => {
  it('puts the due date on the corresponding day, checked by hand beyond the holiday table', () => {
    const card = computeLimitationCard({ start: '2026-08-02', period: '普通时效 3年' }, today);
    expect(card).toMatchObject({ label: '时效届满日 · 普通时效 3年', value: '2029-08-02', suffix: '周四' });
    expect(card.chip).toBeUndefined();
    expect(card.rows).toEqual([{ label: '法定节假日', value: '节假日表未覆盖 2029 年，请人工核对' }]);
    expect(card.hint).toBe('距今剩余 1093 天，法定节假日请人工核对');
    expect(card.note).toContain('以休假日结束的次日为届满日，调休上班日照常计算（民法典第二百零三条第一款）');
  });

  // 民法典 第二百零三条: a last day on a statutory rest day ends the period the day after the rest.
  it.each<[string, string, string | undefined, { label: string; value: string } | null]>([
    ['2023-10-01', '2026-10-08', '节假日已顺延', { label: '法定节假日', value: '2026-10-01 逢国庆节假期，依法顺延至 2026-10-08 周四' }],
    ['2023-10-10', '2026-10-10', undefined, { label: '调休上班日', value: '2026-10-10 周六为国庆节调休上班日，依法届满日仍为该日' }],
    ['2022-10-04', '2025-10-09', '节假日已顺延', { label: '法定节假日', value: '2025-10-04 逢国庆节假期，依法顺延至 2025-10-09 周四' }],
    ['2023-02-22', '2026-02-24', '节假日已顺延', { label: '法定节假日', value: '2026-02-22 逢春节假期，依法顺延至 2026-02-24 周二' }],
    ['2022-01-26', '2025-01-26', undefined, { label: '调休上班日', value: '2025-01-26 周日为春节调休上班日，依法届满日仍为该日' }],
    ['2021-06-08', '2024-06-11', '节假日已顺延', { label: '法定节假日', value: '2024-06-08 起为周末及端午节假期，依法顺延至 2024-06-11 周二' }],
    ['2023-08-01', '2026-08-03', '周末已顺延', null],
    ['2006-08-02', '2026-08-03', '周末已顺延', null],
  ])('from %s', (start, due, chip, row) => {
    const card = computeLimitationCard({ start, period: start < '2010' ? '最长保护 20年' : '普通时效 3年' }, today);
    expect(card.value).toBe(due);
    expect(card.chip).toBe(chip);
    expect(card.rows).toEqual(row ? [row] : []);
  });

  it('asks for the day the right was harmed', () => {
    expect(computeLimitationCard({ start: '', period: '普通时效 3年' }, today)).toMatchObject({
      value: null,
      hint: '填写权利受损（或知道受损）之日后自动推算',
    });
  });
});

describe('期限与时效 form', () => {
  it('lets a typed day count override the chips until a chip is picked again', () => {
    const typed = deadlineTool.change(deadlineTool.initialValues(), 'customDays', '60');
    const chosen = (values: ReturnType<typeof deadlineTool.initialValues>) =>
      deadlineTool.view(values, today).fields.flatMap((f) => (f.type === 'chips' ? [f.chosen] : []));
    expect(chosen(deadlineTool.initialValues())).toEqual([APPEAL, null, null]);
    expect(chosen(typed)).toEqual([null, null, null]);
    const picked = deadlineTool.change(typed, 'period', '冻结存款 1年');
    expect(picked['customDays']).toBe('');
    expect(chosen(picked)).toEqual([null, '冻结存款 1年', null]);
  });

  it('switches between the two sub-tools', () => {
    const values = deadlineTool.change(deadlineTool.initialValues(), 'tab', '诉讼时效');
    const view = deadlineTool.view(values, today);
    expect(view.tabs).toMatchObject({ label: '计算类型', chosen: '诉讼时效' });
    expect(view.kicker).toBe('时效起算');
    expect(deadlineTool.view(deadlineTool.initialValues(), today).kicker).toBe('起算与期间');
  });
});
