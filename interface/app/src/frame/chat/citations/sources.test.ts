import { describe, expect, it } from 'vitest';
import { anchorLabel, anchorOf, linkMarkers, readSources, removeMarkers, resolveAnchor, splitCaseTitle, validityOf } from './sources';

const sources = readSources([
  { kind: 'law', sourceId: 'law-1', title: '民法典', articleNo: '第一条', text: 'a' },
  { kind: 'law', sourceId: 'law-77', title: '民法典', articleNo: '第二条', text: 'b' },
  { kind: 'material', sourceId: 'material:x#S2', anchors: ['M1#S2'], title: '起诉状', text: 'c' },
  { kind: 'case', sourceId: 'C9', title: '张三诉李四（2023）京0105民初123号北京市朝阳区人民法院', text: '' },
]);

describe('citation markers', () => {
  it('rewrites markers outside fenced code only, and never four digits', () => {
    expect(linkMarkers('见 [L1][M1#S2]\n```\n[L1]\n```\n[L1000]')).toBe('见 [L1](#cite-L1)[M1#S2](#cite-M1#S2)\n```\n[L1]\n```\n[L1000]');
  });

  it('resolves by id, by anchor, by segment-less anchor and by position; a missing one is null', () => {
    expect(anchorOf(sources[1]!, sources)).toBe('L2');
    expect(resolveAnchor('L2', sources)?.articleNo).toBe('第二条');
    expect(resolveAnchor('M1#S2', sources)?.title).toBe('起诉状');
    expect(resolveAnchor('C9', sources)?.kind).toBe('case');
    expect(resolveAnchor('C3', sources)).toBeNull();
    expect(anchorLabel('M3#S2')).toBe('材料 3 第 2 段');
  });

  it('reads case titles, validity and removes markers', () => {
    expect(splitCaseTitle('张三诉李四买卖合同纠纷（2023）京0105民初123号北京市朝阳区人民法院')).toEqual({
      name: '张三诉李四买卖合同纠纷',
      meta: '（2023）京0105民初123号 · 北京市朝阳区人民法院',
    });
    expect(validityOf('尚未生效')?.tone).toBe('warning');
    expect(validityOf('已废止')?.tone).toBe('bad');
    expect(validityOf('现行有效')?.tone).toBe('good');
    expect(removeMarkers('结论 [L1][M3#S2]')).toBe('结论');
  });
});
