import { describe, expect, it } from 'vitest';
import { breakLines } from './line-break.ts';

// Every character one unit wide at size 1, so widths count characters.
const unit = () => 1;

describe('breakLines', () => {
  it.each<[string, string, number, number | undefined, string[]]>([
    ['empty text gives one empty line', '', 5, undefined, ['']],
    ['Chinese breaks between any two characters', '原告与被告签订买卖合同', 4, undefined, ['原告与被', '告签订买', '卖合同']],
    ['a Latin word moves whole to the next line', 'ab cdefg', 5, undefined, ['ab', 'cdefg']],
    ['the space at the break is dropped, earlier spaces kept', 'a b cd efgh', 6, undefined, ['a b cd', 'efgh']],
    ['a word longer than a line is cut', 'abcdefghij', 4, undefined, ['abcd', 'efgh', 'ij']],
    ['a moved word that is still too long is cut again', 'x abcdefgh', 5, undefined, ['x', 'abcde', 'fgh']],
    ['a space only at the start does not move the word', ' abcdef', 4, undefined, [' abc', 'def']],
    ['punctuation breaks like Chinese', 'ab cd,ef', 5, undefined, ['ab cd', ',ef']],
    ['digits count as Latin', '合同 2023', 5, undefined, ['合同', '2023']],
    ['line breaks end lines', '甲\n\n乙', 5, undefined, ['甲', '', '乙']],
    ['the first line may be narrower', '一二三四五六七', 3, 2, ['一二', '三四五', '六七']],
    ['a line takes one character even when nothing fits', '甲乙', 0.5, undefined, ['甲', '乙']],
  ])('%s', (_name, text, width, firstWidth, expected) => {
    expect(breakLines(text, 1, width, unit, firstWidth)).toEqual(expected);
  });

  it('scales widths by the size', () => {
    expect(breakLines('一二三四', 10, 25, unit)).toEqual(['一二', '三四']);
  });
});
