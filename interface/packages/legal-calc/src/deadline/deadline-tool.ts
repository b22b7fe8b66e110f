import { LIMITATION_PERIODS, PERIOD_GROUPS, STATUTORY_PERIODS } from '../dates/periods.ts';
import { setValue, valueOf, type Field, type FormValues, type LocalTool, type ToolView } from '../tools/form.ts';
import { computeLimitationCard } from './limitation-card.ts';
import { computePeriodCard } from './period-card.ts';

export const DEADLINE_TABS = ['期间推算', '诉讼时效'] as const;

const START_PLACEHOLDER = '2026-08-02 或 今天';

export const deadlineTool: LocalTool = {
  id: 'deadline',
  name: '期限与时效',
  description: '上诉期/举证期推算 · 诉讼时效届满',
  category: '时限与日期',
  initialValues: () => ({
    tab: DEADLINE_TABS[0],
    start: '',
    period: STATUTORY_PERIODS[0]!.label,
    customDays: '',
    limitationStart: '',
    limitationPeriod: LIMITATION_PERIODS[0]!.label,
  }),
  change(values: FormValues, key: string, value: string): FormValues {
    // Picking a period chip clears the custom day count, which would otherwise override it.
    if (key === 'period') return { ...values, period: value, customDays: '' };
    return setValue(values, key, value);
  },
  view(values, today): ToolView {
    const tab = valueOf(values, 'tab') === DEADLINE_TABS[1] ? DEADLINE_TABS[1] : DEADLINE_TABS[0];
    const tabs = { key: 'tab', label: '计算类型', options: DEADLINE_TABS, chosen: tab };
    if (tab === DEADLINE_TABS[1]) {
      const start = valueOf(values, 'limitationStart');
      const period = valueOf(values, 'limitationPeriod');
      return {
        tabs,
        kicker: '时效起算',
        fields: [
          { type: 'input', key: 'limitationStart', label: '时效起算日', input: 'date', placeholder: START_PLACEHOLDER },
          { type: 'chips', key: 'limitationPeriod', label: '时效期间', options: LIMITATION_PERIODS.map((p) => p.label), chosen: period },
        ],
        card: computeLimitationCard({ start, period }, today),
      };
    }
    const start = valueOf(values, 'start');
    const period = valueOf(values, 'period');
    const customDays = valueOf(values, 'customDays');
    const customTyped = customDays.trim() !== '';
    const groupChips: Field[] = PERIOD_GROUPS.map(({ group, name }) => {
      const options = STATUTORY_PERIODS.filter((p) => p.group === group).map((p) => p.label);
      return { type: 'chips', key: 'period', label: name, options, chosen: !customTyped && options.includes(period) ? period : null };
    });
    return {
      tabs,
      kicker: '起算与期间',
      fields: [
        { type: 'input', key: 'start', label: '起算事件日', input: 'date', placeholder: START_PLACEHOLDER },
        ...groupChips,
        { type: 'input', key: 'customDays', label: '自定义天数（填写后覆盖上方选择）', input: 'number', placeholder: '如：60', suffix: '天' },
      ],
      card: computePeriodCard({ start, period, customDays }, today),
    };
  },
};
