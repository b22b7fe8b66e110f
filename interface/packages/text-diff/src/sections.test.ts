import { describe, expect, it } from 'vitest';
import { compareSections, mergeReview, type ComparableContent } from './sections.ts';

const prose = (text: string): ComparableContent => ({ kind: 'prose', text });
const list = (...items: string[]): ComparableContent => ({ kind: 'list', items });

describe('section review', () => {
  it('withdrawing the only change of a prose section restores the old text exactly', () => {
    const before = prose('第一段\n\n  原告主张  \n结尾');
    const review = compareSections(before, prose('第一段\n\n被告主张\n结尾'));
    expect(review.changes).toBe(1);
    expect(mergeReview(review, [false])).toEqual(before);
    expect(mergeReview(review, [true])).toEqual(prose('第一段\n\n被告主张\n结尾'));
  });

  it('drops list lines that are blank after trimming', () => {
    const review = compareSections(list('甲', '乙'), list('甲', '  ', '丙'));
    expect(mergeReview(review, [])).toEqual(list('甲', '丙'));
    expect(mergeReview(review, [false])).toEqual(list('甲', '乙'));
  });

  it('turns a prose-to-list rewrite into one change of all lines', () => {
    const review = compareSections(prose('一\n二'), list('一', '二'));
    expect(review).toEqual({
      kind: 'list',
      hunks: [{ kind: 'change', removed: ['一', '二'], added: ['一', '二'] }],
      changes: 1,
    });
    // Withdrawn, the old prose lines become list items of the new kind.
    expect(mergeReview(review, [false])).toEqual(list('一', '二'));
  });

  it('finds no change when the rewrite left the section as it was', () => {
    expect(compareSections(list('a', 'b'), list('a', 'b')).changes).toBe(0);
  });
});
