import { describe, expect, it } from 'vitest';
import { collectServerInputs } from './collect-inputs.ts';
import { initialServerValues, type ServerFormValues } from './form-values.ts';
import { buildServerForm } from './schema-form.ts';
import { readServerCatalogue, readServerRunResult, serverResultCard, type ServerCalculator } from './server-card.ts';

const schema = {
  type: 'object',
  required: ['principal', 'rate', 'injury'],
  properties: {
    principal: { type: 'number', description: '本金（元）' },
    since: { type: 'string', format: 'date' },
    compound: { type: 'boolean', default: true },
    days: { type: 'integer', default: 30 },
    rate: {
      oneOf: [
        { properties: { kind: { const: 'fixed' }, annual: { type: 'number', description: '年利率' } }, required: ['annual'] },
        { properties: { kind: { const: 'lpr' }, multiple: { type: 'number', default: 4 } } },
        { properties: { annual: { type: 'number' } } },
      ],
    },
    injury: { type: 'object', properties: { grade: { type: 'integer', description: '等级' }, nested: { type: 'object' } }, required: ['grade'] },
    death: { type: 'object', properties: { age: { type: 'integer', description: '年龄' } }, required: ['age'] },
    dependents: {
      type: 'array',
      items: { type: 'object', properties: { age: { type: 'integer', description: '年龄' } }, required: ['age'] },
    },
    tags: { type: 'array', items: { type: 'string' } },
    nothing: { oneOf: [{ properties: { amount: { type: 'number' } } }] },
  },
};

const calculator: ServerCalculator = { id: 'injury', label: '人身损害赔偿', basis: '民法典第一千一百七十九条', inputSchema: schema };

describe('building a form from a schema', () => {
  const fields = buildServerForm(schema);

  it('makes one field per usable property, in order', () => {
    expect(fields.map((f) => [f.key, f.shape, f.label, f.required])).toEqual([
      ['principal', 'scalar', '本金（元）', true],
      ['since', 'scalar', 'since', false],
      ['compound', 'scalar', 'compound', false],
      ['days', 'scalar', 'days', false],
      ['rate', 'variant', '利率', true],
      ['injury', 'group', 'injury', true],
      ['death', 'group', '死亡赔偿', false],
      ['dependents', 'list', '被扶养人生活费', false],
    ]);
  });

  it('reads kinds, defaults and variants', () => {
    expect(fields.slice(1, 4).map((f) => f.shape === 'scalar' && [f.kind, f.defaultValue])).toEqual([
      ['date', ''],
      ['boolean', true],
      ['integer', '30'],
    ]);
    const rate = fields[4];
    expect(rate?.shape === 'variant' && rate.variants.map((v) => [v.kind, v.label, v.fields.map((f) => f.key)])).toEqual([
      ['fixed', '固定年利率', ['annual']],
      ['lpr', 'LPR 倍数', ['multiple']],
    ]);
    const injury = fields[5];
    expect(injury?.shape === 'group' && injury.fields.map((f) => f.key)).toEqual(['grade']);
  });

  it('starts variants at their first option, required groups enabled and lists empty', () => {
    expect(initialServerValues(fields)).toEqual({
      principal: '',
      since: '',
      compound: true,
      days: '30',
      rate: { kind: 'fixed', values: { annual: '' } },
      injury: { enabled: true, values: { grade: '' } },
      death: { enabled: false, values: { age: '' } },
      dependents: [],
    });
  });

  it.each([null, 'text', [], { properties: 'x' }])('gives no fields for %j', (bad) => {
    expect(buildServerForm(bad)).toEqual([]);
  });
});

describe('collecting server inputs', () => {
  const fields = buildServerForm(schema);
  const filled: ServerFormValues = {
    ...initialServerValues(fields),
    principal: ' 1000.5 ',
    rate: { kind: 'lpr', values: { multiple: '4' } },
    injury: { enabled: true, values: { grade: '3' } },
  };

  it('sends numbers as numbers, omits empty optional fields and optional groups left off', () => {
    expect(collectServerInputs(fields, filled)).toEqual({
      ok: true,
      inputs: { principal: 1000.5, compound: true, days: 30, rate: { kind: 'lpr', multiple: 4 }, injury: { grade: 3 } },
    });
  });

  it.each<[string, string, number, string]>([
    ['2019-3-5', '1,500', 1500, '2019-03-05'],
    ['2019年3月5日', '壹万伍仟元整', 15_000, '2019-03-05'],
    ['20190305', '1.5万', 15_000, '2019-03-05'],
    ['昨天', '人民币壹佰元零伍分', 100.05, '2026-08-04'],
  ])('reads the date %j and the amount %j as the local tools do', (since, principal, amount, date) => {
    const today = { y: 2026, m: 8, d: 5 };
    expect(collectServerInputs(fields, { ...filled, since, principal }, today)).toMatchObject({ ok: true, inputs: { principal: amount, since: date } });
  });

  it.each<[string, ServerFormValues, string]>([
    ['a number field holding text', { ...filled, rate: { kind: 'fixed', values: { annual: 'abc' } } }, '请填写「年利率」'],
    ['an amount that is not money', { ...filled, principal: '壹万伍千x' }, '「本金（元）」无法识别为金额，可写 150000、15万 或 壹拾伍万元整'],
    ['a date that does not exist', { ...filled, since: '2025-2-30' }, '「since」无法识别为日期，可写 2025-9-18、2025年9月18日、20250918 或 今天'],
    ['a required field of the chosen variant', { ...filled, rate: { kind: 'fixed', values: { annual: '' } } }, '请填写「年利率」'],
    ['a required group switched off', { ...filled, injury: { enabled: false, values: { grade: '3' } } }, '请填写「injury」'],
    ['a field inside an enabled group', { ...filled, death: { enabled: true, values: { age: '' } } }, '请填写「死亡赔偿 · 年龄」'],
    ['a field of a list item', { ...filled, dependents: [{ age: '7' }, { age: ' ' }] }, '请填写「被扶养人生活费 2 · 年龄」'],
  ])('names the first problem: %s', (_case, values, message) => {
    expect(collectServerInputs(fields, values)).toEqual({ ok: false, message });
  });

  it('asks for at least one item of a required list', () => {
    const listFields = buildServerForm({ required: ['items'], properties: { items: { type: 'array', description: '明细', items: { properties: { n: {} } } } } });
    expect(collectServerInputs(listFields, { items: [] })).toEqual({ ok: false, message: '请至少添加一项「明细」' });
  });
});

describe('server result card', () => {
  it('invites a run before there is a result', () => {
    expect(serverResultCard(calculator, null)).toEqual({
      label: '人身损害赔偿',
      value: null,
      chip: '按现行法规计算',
      hint: '填好输入后点「计算」，按现行法规与费率计算',
      rows: [],
      note: '民法典第一千一百七十九条',
    });
  });

  it('shows the result, the steps and the breakdown', () => {
    const run = readServerRunResult({
      result: 123456.789,
      steps: ['第一步', 7, '第二步'],
      breakdown: [{ label: '残疾赔偿金', note: '20 年', amount: 1000 }, { label: '护理费', amount: 0.5 }, { label: 3 }],
    });
    expect(serverResultCard(calculator, run)).toMatchObject({
      value: '123,456.79',
      prefix: '¥',
      hint: '第一步；第二步',
      rows: [
        { label: '残疾赔偿金（20 年）', value: '¥ 1,000' },
        { label: '护理费', value: '¥ 0.50' },
      ],
    });
  });

  it('rejects answers and catalogue entries that lack what a card needs', () => {
    expect(readServerRunResult({ result: 'x', steps: [] })).toBeNull();
    expect(readServerRunResult(null)).toBeNull();
    expect(readServerCatalogue([{ id: 'a', label: 'A', basis: 'B', inputSchema: {} }, { id: '', label: 'x' }, 'junk', { label: 'y' }])).toEqual([
      { id: 'a', label: 'A', basis: 'B', inputSchema: {} },
    ]);
  });
});
