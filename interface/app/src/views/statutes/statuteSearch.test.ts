import { describe, expect, it } from 'vitest';
import { highlightTerms, hitTags, publicationText, readHistory, withSearch } from './statuteSearch';

describe('statute search', () => {
  it('keeps one history entry per query, newest first', () => {
    const once = withSearch([], '民法典', 5, 't1');
    const twice = withSearch(withSearch(once, '公司法', 2, 't2'), '民法典', 7, 't3');
    expect(twice).toEqual([{ query: '民法典', hits: 7, at: 't3' }, { query: '公司法', hits: 2, at: 't2' }]);
    expect(readHistory({ getItem: () => '[{"query":1},{"query":"a","hits":1,"at":"x"}]' })).toEqual([{ query: 'a', hits: 1, at: 'x' }]);
    expect(readHistory({ getItem: () => 'not json' })).toEqual([]);
  });

  it('highlights pieces of two characters or more, and reads tags and dates', () => {
    expect(highlightTerms('诉讼时效，期间 a 诉讼时效')).toEqual(['诉讼时效', '期间']);
    expect(highlightTerms('法')).toEqual([]);
    expect(hitTags('Effective', 'legacy_unverified').map((t) => t.label)).toEqual(['现行有效', '未核验']);
    expect(publicationText('2021-01-01')).toBe('发布 2021年1月1日');
    expect(publicationText(null)).toBe('发布日期未知');
  });
});
