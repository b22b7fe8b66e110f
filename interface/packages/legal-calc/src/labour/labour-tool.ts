import type { ResultCard } from '../card.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';
import { setValue, valueOf, type Field, type FormValues, type InputField, type LocalTool } from '../tools/form.ts';
import { computeAnnualLeaveCard } from './annual-leave.ts';
import { computeDisabilityCard, DISABILITY_GRADES } from './disability.ts';
import { computeDoubleWageCard } from './double-wage.ts';
import { computeNonCompeteCard } from './non-compete.ts';
import { computeOvertimeCard } from './overtime.ts';
import { computeSeveranceCard, SEVERANCE_MODES } from './severance.ts';

export type LabourItemKey = 'severance' | 'overtime' | 'double-wage' | 'annual-leave' | 'non-compete' | 'disability';

/** One input of a labour item, before it is placed in the form. */
type ItemField =
  | (Omit<InputField, 'type' | 'label'> & { readonly type: 'input'; readonly label: string; readonly hint?: string; readonly initial?: string })
  | { readonly type: 'chips'; readonly key: string; readonly label: string; readonly options: readonly string[]; readonly initial: string };

export interface LabourItem {
  readonly key: LabourItemKey;
  readonly name: string;
  readonly description: string;
  readonly fields: readonly ItemField[];
  /** Values keyed by the item's own field keys. */
  readonly compute: (values: (key: string) => string, today: CalendarDate) => ResultCard;
}

const wage = (key: string, label: string, hint?: string): ItemField => ({
  type: 'input', key, label, input: 'amount', placeholder: '10000 或 1万', prefix: '¥', suffix: '元', ...(hint ? { hint } : {}),
});
const optionalAmount = (key: string, label: string, hint?: string): ItemField => ({
  type: 'input', key, label, input: 'amount', placeholder: '选填', prefix: '¥', suffix: '元', ...(hint ? { hint } : {}),
});
const date = (key: string, label: string, placeholder: string, hint?: string): ItemField => ({
  type: 'input', key, label, input: 'date', placeholder, ...(hint ? { hint } : {}),
});
const count = (key: string, label: string, placeholder: string, suffix: string, extra: { hint?: string; initial?: string } = {}): ItemField => ({
  type: 'input', key, label, input: 'number', placeholder, suffix, ...extra,
});

export const LABOUR_ITEMS: readonly LabourItem[] = [
  {
    key: 'severance',
    name: '经济补偿金',
    description: '解除 / 终止劳动合同 N · N+1 · 2N',
    fields: [
      date('start', '入职日', '2020-03-01'),
      date('end', '离职日', '今天'),
      wage('wage', '月平均工资', '解除或终止前十二个月的平均应得工资'),
      optionalAmount('localAverage', '当地上年度职工月平均工资', '填了才做三倍封顶与十二年封顶'),
      { type: 'chips', key: 'mode', label: '解除情形', options: SEVERANCE_MODES, initial: SEVERANCE_MODES[0] },
    ],
    compute: (v, today) =>
      computeSeveranceCard({ start: v('start'), end: v('end'), wage: v('wage'), localAverage: v('localAverage'), mode: v('mode') }, today),
  },
  {
    key: 'overtime',
    name: '加班工资',
    description: '平时 150% · 休息日 200% · 法定节假日 300%',
    fields: [
      wage('wage', '月工资（计算基数）'),
      count('weekdayHours', '工作日延长', '0', '小时'),
      count('restDayHours', '休息日加班（未补休）', '0', '小时'),
      count('holidayHours', '法定节假日加班', '0', '小时'),
    ],
    compute: (v) =>
      computeOvertimeCard({ wage: v('wage'), weekdayHours: v('weekdayHours'), restDayHours: v('restDayHours'), holidayHours: v('holidayHours') }),
  },
  {
    key: 'double-wage',
    name: '未签合同二倍工资',
    description: '自用工满一个月次日起 · 最长 11 个月',
    fields: [
      date('start', '用工之日', '2025-01-01'),
      date('until', '补签日 / 离职日', '今天', '一直未签就填离职日或今天'),
      wage('wage', '月平均工资'),
    ],
    compute: (v, today) => computeDoubleWageCard({ start: v('start'), until: v('until'), wage: v('wage') }, today),
  },
  {
    key: 'annual-leave',
    name: '未休年休假工资',
    description: '按累计工龄 5 / 10 / 15 天 · 日工资 200%',
    fields: [
      count('serviceYears', '累计工作年限', '5', '年', { hint: '含其他单位的工龄' }),
      count('calendarDays', '当年在本单位天数', '整年留空', '天', { hint: '当年新进或离职时填，按 365 折算' }),
      count('takenDays', '当年已休', '0', '天', { initial: '0' }),
      wage('wage', '月平均工资', '前十二个月剔除加班工资后的月平均工资（实施办法第十一条）'),
    ],
    compute: (v) =>
      computeAnnualLeaveCard({ serviceYears: v('serviceYears'), calendarDays: v('calendarDays'), takenDays: v('takenDays'), wage: v('wage') }),
  },
  {
    key: 'non-compete',
    name: '竞业限制补偿',
    description: '月平均工资 30% · 不低于最低工资',
    fields: [
      wage('wage', '月平均工资'),
      optionalAmount('minimumWage', '当地最低工资标准'),
      count('months', '竞业限制期限', '12', '个月', { initial: '12' }),
    ],
    compute: (v) => computeNonCompeteCard({ wage: v('wage'), minimumWage: v('minimumWage'), months: v('months') }),
  },
  {
    key: 'disability',
    name: '工伤一次性伤残补助金',
    description: '一至十级 27 ~ 7 个月本人工资',
    fields: [
      { type: 'chips', key: 'grade', label: '伤残等级', options: DISABILITY_GRADES, initial: '十级' },
      wage('wage', '本人工资', '受伤前十二个月平均月缴费工资'),
      optionalAmount('localAverage', '统筹地区职工平均工资', '填了才做 300% / 60% 限'),
    ],
    compute: (v) => computeDisabilityCard({ grade: v('grade'), wage: v('wage'), localAverage: v('localAverage') }),
  },
];

const ITEM_KEY = 'item';

/** Each item keeps its own inputs under "{item}.{field}", so switching items loses nothing. */
const valueKey = (item: LabourItemKey, field: string): string => `${item}.${field}`;

// The item chip holds the item's name, like every other chip holds its option's label.
const itemOf = (values: FormValues): LabourItem =>
  LABOUR_ITEMS.find((item) => item.name === valueOf(values, ITEM_KEY)) ?? LABOUR_ITEMS[0]!;

function formField(item: LabourItem, field: ItemField, values: FormValues): Field {
  const key = valueKey(item.key, field.key);
  if (field.type === 'chips') {
    return { type: 'chips', key, label: field.label, options: field.options, chosen: valueOf(values, key) };
  }
  const { hint, initial: _initial, ...rest } = field;
  return { ...rest, key, label: hint ? `${field.label} · ${hint}` : field.label };
}

export const labourTool: LocalTool = {
  id: 'labor',
  name: '劳动争议计算',
  description: '经济补偿 · 加班费 · 二倍工资 · 年假 · 竞业 · 工伤',
  category: '劳动争议',
  initialValues() {
    const values: Record<string, string> = { [ITEM_KEY]: LABOUR_ITEMS[0]!.name };
    for (const item of LABOUR_ITEMS) {
      for (const field of item.fields) values[valueKey(item.key, field.key)] = field.initial ?? '';
    }
    return values;
  },
  change: (values: FormValues, key: string, value: string) => setValue(values, key, value),
  view(values, today) {
    const item = itemOf(values);
    return {
      kicker: item.name,
      fields: [
        { type: 'chips', key: ITEM_KEY, label: '计算项目', options: LABOUR_ITEMS.map((i) => i.name), chosen: item.name },
        ...item.fields.map((field) => formField(item, field, values)),
      ],
      card: item.compute((field) => valueOf(values, valueKey(item.key, field)), today),
    };
  },
};
