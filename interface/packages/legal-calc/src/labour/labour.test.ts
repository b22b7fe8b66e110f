import { describe, expect, it } from 'vitest';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { computeAnnualLeaveCard, statutoryLeaveDays } from './annual-leave.ts';
import { computeDisabilityCard } from './disability.ts';
import { computeDoubleWageCard } from './double-wage.ts';
import { labourTool } from './labour-tool.ts';
import { computeNonCompeteCard } from './non-compete.ts';
import { computeOvertimeCard } from './overtime.ts';
import { computeSeveranceCard, type SeveranceInputs } from './severance.ts';

const today: CalendarDate = { y: 2026, m: 8, d: 5 };

describe('经济补偿金', () => {
  const base: SeveranceInputs = { start: '2020-03-01', end: '', wage: '10000', localAverage: '', mode: 'N（合法解除）' };

  it.each<[string, string, string, string]>([
    ['2026-02-28', '6 年 0 个月', '6 个月', '60,000'],
    ['2026-03-10', '6 年 0 个月 10 天', '6.5 个月', '65,000'],
    ['2026-09-05', '6 年 6 个月 5 天', '7 个月', '70,000'],
    ['2020-03-01', '0 年 0 个月 1 天', '0.5 个月', '5,000'],
    ['2020-08-31', '0 年 6 个月', '1 个月', '10,000'],
  ])('leaving on %s', (end, length, months, value) => {
    const card = computeSeveranceCard({ ...base, end }, today);
    expect(card).toMatchObject({ label: '经济补偿金', value, prefix: '¥' });
    expect(card.rows.slice(0, 2)).toEqual([
      { label: '工作年限', value: length },
      { label: '补偿月数', value: months },
    ]);
  });

  it('counts whole months from a month-end start across a leap February', () => {
    const card = computeSeveranceCard({ ...base, start: '2020-01-31', end: '2020-02-28' }, today);
    expect(card.rows[0]).toEqual({ label: '工作年限', value: '0 年 1 个月' });
  });

  const highEarner: SeveranceInputs = { ...base, start: '2011-03-01', end: '2026-02-28', wage: '50000', localAverage: '10000' };

  it.each<[string, string, string, string, { label: string; value: string }[]]>([
    ['N（合法解除）', '经济补偿金', '360,000', '12 个月 × ¥ 30,000', []],
    ['N+1（未提前 30 日通知）', '经济补偿金', '410,000', '12 个月 × ¥ 30,000 + 一个月工资', [{ label: '代通知金', value: '¥ 50,000' }]],
    ['2N（违法解除）', '违法解除赔偿金', '720,000', '12 个月 × ¥ 30,000 × 2', [{ label: '经济补偿 N', value: '¥ 360,000' }]],
  ])('caps base and years above three local averages: %s', (mode, label, value, hint, extraRows) => {
    const card = computeSeveranceCard({ ...highEarner, mode }, today);
    expect(card).toMatchObject({ label, value, hint, chip: '三倍 · 12 年封顶' });
    expect(card.rows).toEqual([
      { label: '工作年限', value: '15 年 0 个月' },
      { label: '补偿月数', value: '12 个月' },
      { label: '计算基数', value: '¥ 30,000' },
      ...extraRows,
    ]);
  });

  it('caps only the base when the years stay within twelve', () => {
    const card = computeSeveranceCard({ ...highEarner, start: '2021-03-01' }, today);
    expect(card).toMatchObject({ value: '150,000', chip: '三倍封顶' });
    // Without a local average nothing is capped.
    const uncapped = computeSeveranceCard({ ...highEarner, localAverage: '' }, today);
    expect([uncapped.value, uncapped.chip]).toEqual(['750,000', undefined]);
  });

  it.each<[Partial<SeveranceInputs>, string]>([
    [{ end: '' }, '填写入职日、离职日与月平均工资后自动计算'],
    [{ end: '2026-01-01', wage: '0' }, '填写入职日、离职日与月平均工资后自动计算'],
    [{ end: '2019-01-01' }, '离职日早于入职日，请核对日期'],
  ])('gives no value for %j', (change, hint) => {
    expect(computeSeveranceCard({ ...base, ...change }, today)).toMatchObject({ value: null, hint });
  });
});

describe('加班工资', () => {
  it('pays each kind of hour at its multiple of the hourly wage', () => {
    const card = computeOvertimeCard({ wage: '8700', weekdayHours: '10', restDayHours: '8', holidayHours: '-3' });
    expect(card).toMatchObject({ value: '1,550', hint: '小时工资 ¥ 50（月工资 ÷ 21.75 ÷ 8）' });
    expect(card.rows).toEqual([
      { label: '工作日 150% · 10 小时', value: '¥ 750' },
      { label: '休息日 200% · 8 小时', value: '¥ 800' },
      { label: '法定节假日 300% · 0 小时', value: '¥ 0' },
    ]);
  });

  it('rounds each part to the cent before adding them up', () => {
    // Hourly 28.7413…: 43.11 + 57.48 + 86.22 = 186.81, where the unrounded sum would give 186.82.
    const card = computeOvertimeCard({ wage: '5001', weekdayHours: '1', restDayHours: '1', holidayHours: '1' });
    expect(card.value).toBe('186.81');
  });

  it('shows the hourly wage until hours are given', () => {
    expect(computeOvertimeCard({ wage: '8700', weekdayHours: '', restDayHours: '0', holidayHours: '' })).toMatchObject({
      value: null,
      hint: '小时工资 ¥ 50，填写加班小时数后自动计算',
    });
    expect(computeOvertimeCard({ wage: '', weekdayHours: '3', restDayHours: '', holidayHours: '' }).hint).toBe(
      '填写月工资与各类加班小时数后自动计算',
    );
  });
});

describe('未签合同二倍工资', () => {
  it('weighs the partial month by its own calendar days', () => {
    const card = computeDoubleWageCard({ start: '2025-01-01', until: '2025-03-16', wage: '10000' }, today);
    expect(card).toMatchObject({ value: '14,800', hint: '2025-02-01 至 2025-03-15，共 1.48 个月' });
    expect(card.chip).toBeUndefined();
    expect(card.rows).toEqual([
      { label: '起算日（满一个月次日）', value: '2025-02-01' },
      { label: '截止日（补签前一日）', value: '2025-03-15' },
      { label: '可主张月数', value: '1.48 个月' },
    ]);
  });

  it('stops at the first anniversary and treats the contract as open-ended', () => {
    const card = computeDoubleWageCard({ start: '2025-01-01', until: '2027-01-01', wage: '10000' }, today);
    expect(card).toMatchObject({ value: '110,000', chip: '视为无固定期限合同', hint: '2025-02-01 至 2025-12-31，共 11 个月' });
    expect(card.rows[1]).toEqual({ label: '截止日（满一年前一日）', value: '2025-12-31' });
  });

  it.each<[string, string, string]>([
    ['2025-01-31', '2025-03-31', '1 个月'], // from 28 February to 30 March, one whole month
    ['2025-01-01', '2025-02-15', '0.5 个月'], // 14 of 28 February days
    ['2024-01-01', '2024-02-15', '0.48 个月'], // 14 of 29 in a leap year
  ])('from %s until %s claims %s', (start, until, months) => {
    const card = computeDoubleWageCard({ start, until, wage: '10000' }, today);
    expect(card.rows[2]).toEqual({ label: '可主张月数', value: months });
  });

  it.each(['2025-01-20', '2025-02-01'])('owes nothing when signed by %s', (until) => {
    expect(computeDoubleWageCard({ start: '2025-01-01', until, wage: '10000' }, today)).toMatchObject({
      value: null,
      hint: '用工未满一个月即补签，不产生二倍工资',
    });
  });
});

describe('未休年休假工资', () => {
  it.each<[number, number]>([
    [0.5, 0],
    [1, 5],
    [9.9, 5],
    [10, 10],
    [19, 10],
    [20, 15],
  ])('%d years of work give %d days', (years, days) => {
    expect(statutoryLeaveDays(years)).toBe(days);
  });

  it('prorates a partial year by calendar days, dropping part days', () => {
    const card = computeAnnualLeaveCard({ serviceYears: '12', calendarDays: '180', takenDays: '2', wage: '21750' });
    expect(card).toMatchObject({ value: '4,000', hint: '应休 4 天（法定 10 天），未休 2 天 × 日工资 × 200%' });
    expect(card.rows).toEqual([
      { label: '日工资（÷ 21.75）', value: '¥ 1,000' },
      { label: '未休天数', value: '2 天' },
    ]);
    // 73 of 365 days is exactly one fifth of five days.
    expect(computeAnnualLeaveCard({ serviceYears: '3', calendarDays: '73', takenDays: '0', wage: '21750' }).hint).toMatch(/^应休 1 天/);
    expect(computeAnnualLeaveCard({ serviceYears: '3', calendarDays: '', takenDays: '9', wage: '21750' }).value).toBe('0');
  });

  it.each<[string, string, string]>([
    ['0.5', '10000', '累计工作不满 1 年，不享受带薪年休假'],
    ['', '10000', '填写累计工作年限与月工资后自动计算'],
    ['5', '', '填写累计工作年限与月工资后自动计算'],
  ])('gives no value for %j years and %j wage', (serviceYears, wage, hint) => {
    expect(computeAnnualLeaveCard({ serviceYears, calendarDays: '', takenDays: '0', wage })).toMatchObject({ value: null, hint });
  });
});

describe('竞业限制补偿', () => {
  it.each<[string, string, string, string | undefined, string]>([
    ['', '12', '36,000', undefined, '月补偿（工资 × 30%）'],
    ['', '30', '72,000', '超 24 个月部分无效', '月补偿（工资 × 30%）'],
    ['3500', '12', '42,000', '按最低工资', '月补偿（最低工资兜底）'],
    ['3500', '30', '84,000', '超 24 个月部分无效', '月补偿（最低工资兜底）'],
  ])('minimum wage %j over %s months', (minimumWage, months, value, chip, rowLabel) => {
    const card = computeNonCompeteCard({ wage: '10000', minimumWage, months });
    expect([card.value, card.chip, card.rows[0]?.label]).toEqual([value, chip, rowLabel]);
  });

  it('counts at most 24 months', () => {
    const card = computeNonCompeteCard({ wage: '10000', minimumWage: '', months: '30' });
    expect(card.hint).toBe('每月 ¥ 3,000 × 24 个月');
    expect(card.rows[1]).toEqual({ label: '有效期限', value: '24 个月' });
  });

  it.each(['0', '', 'abc'])('needs a period, not %j', (months) => {
    expect(computeNonCompeteCard({ wage: '10000', minimumWage: '', months }).hint).toBe('填写月平均工资与竞业限制期限后自动计算');
  });
});

describe('工伤一次性伤残补助金', () => {
  it.each<[string, string, string, { label: string; value: string } | undefined]>([
    ['十级', '8000', '56,000', undefined],
    ['七级', '8000', '104,000', undefined],
    ['五级', '8000', '144,000', { label: '伤残津贴（月 · 70% · 难以安排工作时）', value: '¥ 5,600' }],
    ['六级', '8000', '128,000', { label: '伤残津贴（月 · 60% · 难以安排工作时）', value: '¥ 4,800' }],
    ['四级', '8000', '168,000', { label: '伤残津贴（月 · 75%）', value: '¥ 6,000' }],
    ['一级', '8000', '216,000', { label: '伤残津贴（月 · 90%）', value: '¥ 7,200' }],
  ])('%s', (grade, wage, value, allowance) => {
    const card = computeDisabilityCard({ grade, wage, localAverage: '' });
    expect(card.value).toBe(value);
    expect(card.rows[2]).toEqual(allowance);
  });

  it.each<[string, string, string]>([
    ['40000', '按社平 300% 封顶', '¥ 30,000'],
    ['5000', '按社平 60% 托底', '¥ 6,000'],
  ])('limits the base of a wage of %s', (wage, chip, base) => {
    const card = computeDisabilityCard({ grade: '十级', wage, localAverage: '10000' });
    expect(card).toMatchObject({ chip, hint: `十级 7 个月 × ${base}` });
  });

  it('needs a grade and a wage', () => {
    expect(computeDisabilityCard({ grade: '十一级', wage: '8000', localAverage: '' }).value).toBeNull();
    expect(computeDisabilityCard({ grade: '十级', wage: '', localAverage: '' }).hint).toBe('选择伤残等级并填写本人工资后自动计算');
  });
});

describe('劳动争议计算 form', () => {
  it('keeps each item’s inputs while switching items', () => {
    let values = labourTool.initialValues();
    values = labourTool.change(values, 'severance.wage', '10000');
    values = labourTool.change(values, 'item', '加班工资');
    values = labourTool.change(values, 'overtime.wage', '8700');
    const overtime = labourTool.view(values, today);
    expect(overtime.kicker).toBe('加班工资');
    expect(overtime.fields.find((f) => f.key === 'overtime.wage')).toMatchObject({ label: '月工资（计算基数）' });
    values = labourTool.change(values, 'item', '经济补偿金');
    expect(values['severance.wage']).toBe('10000');
    expect(values['overtime.wage']).toBe('8700');
  });

  it('starts with severance, the annual-leave and non-compete defaults and grade ten', () => {
    const values = labourTool.initialValues();
    expect(labourTool.view(values, today).kicker).toBe('经济补偿金');
    expect([values['annual-leave.takenDays'], values['non-compete.months'], values['disability.grade']]).toEqual(['0', '12', '十级']);
  });

  it('labels a field with its hint', () => {
    const values = labourTool.change(labourTool.initialValues(), 'item', '工伤一次性伤残补助金');
    expect(labourTool.view(values, today).fields.map((f) => f.label)).toEqual([
      '计算项目',
      '伤残等级',
      '本人工资 · 受伤前十二个月平均月缴费工资',
      '统筹地区职工平均工资 · 填了才做 300% / 60% 限',
    ]);
  });
});
