import { describe, expect, it } from 'vitest';
import { cleanSnippet, readCloudGroups } from './cloudSearch';
import { shortcutLabel } from '../../ui/shortcutLabel';
import { views } from '../../views';
import { cloudQuery, filterGroups, localGroups, moveHighlight } from './paletteItems';

const groups = localGroups(
  [
    { id: 'm1', name: '张三诉李四借贷纠纷', roleLabel: '原告代理' },
    { id: 'm2', name: '王五劳动争议', roleLabel: '被告代理' },
  ],
  views,
  (index) => shortcutLabel(String(index + 1), { isMac: true }),
  {
    loaded: new Map([['tools', [{ action: 'show-tool', label: '迟延履行期间债务利息', payload: 'server:delay' }]]]),
    settings: [{ section: 'appearance', title: '字体大小', description: '整页按比例缩放' }],
  },
);
const labels = (query: string) => filterGroups(groups, query).map((g) => [g.title, g.items.map((i) => i.label)]);

describe('palette filtering', () => {
  it('finds pages by shortcut and by id in any letter case', () => {
    expect(labels('⌘5')).toEqual([['页面', ['前往日程']]]);
    expect(labels('  SCHEDULE ')).toEqual([['页面', ['前往日程']]]);
  });

  it('matches case role labels and drops empty groups', () => {
    expect(labels('被告')).toEqual([['案件', ['王五劳动争议 · 被告代理']]]);
    expect(labels('合同')).toEqual([['快捷操作', ['审查合同']]]);
    expect(labels('zzz')).toEqual([]);
  });

  it('shows every group in order for an empty query', () => {
    expect(filterGroups(groups, '  ').map((g) => g.title)).toEqual(['案件', '快捷操作', '页面', '设置']);
  });

  it.each<[string, string, string]>([
    ['pinyin initials', 'zssls', '张三诉李四借贷纠纷 · 原告代理'],
    ['full pinyin', 'laodong', '王五劳动争议 · 被告代理'],
    ['full pinyin with spaces', 'lao dong', '王五劳动争议 · 被告代理'],
    ['pinyin of a page', 'rc', '前往日程'],
    ['a synonym of a legal term', '协议', '审查合同'],
    ['a synonym reaching a service calculator', '执行利息', '迟延履行期间债务利息'],
    ['a settings entry', '字体', '设置 · 字体大小'],
    ['a service calculator by pinyin initials', 'cylx', '迟延履行期间债务利息'],
  ])('finds by %s: %s', (_name, query, label) => {
    expect(filterGroups(groups, query).flatMap((g) => g.items.map((i) => i.label))).toContain(label);
  });

  it('does not match pinyin against words typed in Chinese', () => {
    expect(filterGroups(groups, '日历')).toEqual([]);
  });

  it('starts a cloud search only from two characters', () => {
    expect(cloudQuery('合')).toBeNull();
    expect(cloudQuery(' 合同 ')).toBe('合同');
  });

  it('wraps the highlight around both ends', () => {
    expect(moveHighlight(2, 1, 3)).toBe(0);
    expect(moveHighlight(0, -1, 3)).toBe(2);
    expect(moveHighlight(0, 1, 0)).toBe(0);
  });
});

describe('cloud search answers', () => {
  it('orders groups by kind and resolves each hit to its page', () => {
    const answer = {
      q: '案',
      groups: [
        { kind: 'note', records: [{ id: 'n1', title: '', snippet: 'x', container: { kind: 'workspace', id: 'w1' } }] },
        {
          kind: 'document',
          records: [
            { id: 'd1', title: '起诉状', container: { kind: 'matter', id: 'm1' }, semantic: true },
            { id: 'd2', title: '合同', container: { kind: 'template', id: 'z' } },
          ],
        },
        { kind: 'member', label: '成员', records: [{ id: 'u1', title: 'a@b.cn' }] },
        { kind: 'matter', records: [{ id: 'm9', title: '某案', snippet: '## 案情\n  原告   主张 ' }] },
        { kind: 'record', records: 'not a list' },
      ],
    };
    const result = readCloudGroups(answer);
    expect(result.map((g) => g.title)).toEqual(['云端 · 案件', '云端 · 文书', '云端 · 便签']);
    expect(result[0]?.hits[0]).toMatchObject({ label: '某案', hint: '案情 原告 主张', target: { kind: 'matter', matterId: 'm9' } });
    expect(result[1]?.hits.map((h) => [h.hint, h.target])).toEqual([
      ['语义匹配', { kind: 'matter', matterId: 'm1' }],
      [null, null],
    ]);
    expect(result[2]?.hits[0]).toMatchObject({ label: '（无标题）', target: { kind: 'workspace', workspaceId: 'w1' } });
  });

  it('also reads groups keyed by kind', () => {
    expect(readCloudGroups({ groups: { workspace: [{ id: 'w1', title: '尽调' }] } })[0]?.hits[0]?.target).toEqual({
      kind: 'workspace',
      workspaceId: 'w1',
    });
  });

  it.each([null, 'oops', { groups: null }, { groups: [{ kind: 'matter', records: [null, 3] }] }])('ignores a malformed answer %j', (answer) => {
    expect(readCloudGroups(answer)).toEqual([]);
  });

  it('cuts a cleaned snippet to 80 characters', () => {
    expect(cleanSnippet(`# 标题\n${'字'.repeat(100)}`)).toBe(`标题 ${'字'.repeat(77)}`);
  });
});
