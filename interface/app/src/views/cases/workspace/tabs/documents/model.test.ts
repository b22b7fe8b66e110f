import { describe, expect, it } from 'vitest';
import {
  documentPlainText,
  isUntouched,
  issueLines,
  placeholderRuns,
  runStatusText,
  savedFieldValue,
  savedRows,
  sectionLabels,
  fieldLabel,
  type DocumentView,
  type Section,
} from './model';

const section = (over: Partial<Section>): Section => ({ key: 'facts', title: '事实与理由', content: { kind: 'prose', text: '' }, locked: false, ...over });
const view = (sections: Section[], drafting: DocumentView['drafting'] = null): DocumentView => ({
  document: {},
  version: { versionNo: 1, sections },
  drafting,
  template: null,
});

describe('document page rules', () => {
  it('merges placeholder warnings into one line and keeps the other issues', () => {
    const lines = issueLines([
      { code: 'PLACEHOLDER_PRESENT', message: '【待补：原告住所】', severity: 'warning' },
      { code: 'PLACEHOLDER_PRESENT', message: '原告地址【待补:原告住所】', severity: 'warning' },
      { code: 'AMOUNT_MISSING', message: '金额未填', severity: 'error' },
      { code: 'STYLE', message: '语气偏重', severity: 'info' },
    ]);
    expect(lines).toEqual([
      { text: '待补 1 项：原告住所', severity: 'warning' },
      { text: '金额未填', severity: 'error' },
      { text: '语气偏重', severity: 'hint' },
    ]);
  });

  it.each([
    ['a skeleton', view([section({})]), true],
    ['a section the AI wrote', view([section({ generatedBy: 'ai' })]), false],
    ['an active run', view([section({})], { status: 'running', runId: 'r', error: null }), false],
    ['a completed run', view([section({})], { status: 'completed', runId: 'r', error: null }), false],
    ['a failed first run', view([section({})], { status: 'failed', runId: 'r', error: { code: 'AI_RUN_FAILED' } }), true],
  ])('untouched: %s', (_name, v, expected) => {
    expect(isUntouched(v)).toBe(expected);
  });

  it('highlights placeholders with either colon', () => {
    expect(placeholderRuns('住【待补：住所】，生于【待补:日期】。')).toEqual([
      { text: '住', placeholder: false },
      { text: '【待补：住所】', placeholder: true },
      { text: '，生于', placeholder: false },
      { text: '【待补:日期】', placeholder: true },
      { text: '。', placeholder: false },
    ]);
  });

  it('saves blank fields as not filled and drops blank table rows', () => {
    expect(savedFieldValue('   ')).toBeNull();
    expect(savedFieldValue(' 张三 ')).toBe(' 张三 ');
    expect(savedRows([['1', '借条'], ['', ' ', ''], ['2']], 3)).toEqual([['1', '借条', ''], ['2', '', '']]);
    expect(savedRows([['x']], 0)).toEqual([['x']]);
  });

  it('copies the plain text with labels, booleans and lists', () => {
    const text = documentPlainText([
      section({ key: 'claims', title: '诉讼请求', content: { kind: 'list', items: ['一', '二'] } }),
      section({
        key: 'agent',
        title: '代理人',
        content: { kind: 'form-fields', fields: [{ key: 'hasAgent', value: true }, { key: 'court', value: null }], groups: [{ key: 'a', entries: [{ variant: 'default', fields: [{ key: 'name', value: ['王', '', '李'] }] }] }] },
      }),
    ]);
    expect(text).toBe('诉讼请求\n一\n二\n\n代理人\n是否委托代理人：是\n姓名 / 名称：王、李');
  });

  it('reads field labels from the template, first found wins, then the common table', () => {
    const definition = {
      sections: [
        {
          key: 'plaintiff',
          fields: [{ key: 'name', label: '名称' }],
          groups: [{ key: 'p', title: '原告', variants: { 'natural-person': { label: '自然人', fields: [{ key: 'name', label: '姓名' }, { key: 'x', item: { subFields: [{ key: 'inner', label: '内层' }] } }] } } }],
        },
      ],
    };
    const labels = sectionLabels(definition, 'plaintiff');
    expect(fieldLabel(labels, 'name')).toBe('名称');
    expect(fieldLabel(labels, 'inner')).toBe('内层');
    expect(fieldLabel(labels, 'phone')).toBe('联系电话');
    expect(fieldLabel(labels, 'unknownKey')).toBe('其他');
  });

  it('tells the run status by section progress, else by stage', () => {
    expect(runStatusText({ streaming: { facts: 'x' }, stage: 'drafting', progress: { index: 2, total: 9 } })).toBe('正在起草 3 / 9');
    expect(runStatusText({ streaming: {}, stage: 'retrieval', progress: null })).toBe('起草中 · 检索中');
    expect(runStatusText({ streaming: {}, stage: 'mystery', progress: null })).toBe('起草中');
  });
});
