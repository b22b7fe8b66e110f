import { describe, expect, it } from 'vitest';
import { anchorText, evidenceLine, orderedParagraphs, withoutMarkers } from './overviewText';

describe('overview text', () => {
  it.each([
    ['借款已到期[L1][M3#S2]。 ', '借款已到期。'],
    ['[M1]', ''],
    ['数组[0]与[l1]不是标记', '数组[0]与[l1]不是标记'],
  ])('strips markers from %j', (input, expected) => {
    expect(withoutMarkers(input)).toBe(expected);
  });

  it('names material anchors, orders paragraphs and builds evidence lines', () => {
    expect(['M3', 'M3#S2', 'L1'].map(anchorText)).toEqual(['材料 3', '材料 3 第 2 段', 'L1']);
    const keys = orderedParagraphs([{ key: 'risks' }, { key: 'summary' }, { key: 'custom' }, { key: 'issue' }]).map((p) => p.key);
    expect(keys).toEqual(['custom', 'summary', 'issue', 'risks']);
    expect(evidenceLine({ anchors: ['M1', 'M2#S3'], note: '原件在我方' })).toBe('证据：材料 1、材料 2 第 3 段 · 原件在我方');
    expect(evidenceLine({ anchors: [], note: '' })).toBeNull();
  });
});
