const DIGITS: Readonly<Record<string, number>> = {
  零: 0, 〇: 0, 一: 1, 二: 2, 两: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9,
};
const UNITS: Readonly<Record<string, number>> = { 十: 10, 百: 100, 千: 1000 };
const SECTION_UNITS: Readonly<Record<string, number>> = { 万: 10_000, 亿: 100_000_000 };

/** Every character a Chinese numeral may be written with; shared with the sentence date finder. */
export const CHINESE_NUMERAL_CHARS = '零〇一二两三四五六七八九十百千万亿';
const NUMERAL_RUN = new RegExp(`^[${CHINESE_NUMERAL_CHARS}]+$`);

/**
 * Reads a numeral written in Chinese characters only: "二〇二六" = 2026, "一百五" = 150,
 * "两万五" = 25,000, "一百零五" = 105. Anything else gives NaN.
 */
export function parseChineseNumber(text: string): number {
  if (!NUMERAL_RUN.test(text)) return NaN;
  const chars = [...text];
  // Two or more bare digits are read one by one, as years and codes are spoken.
  if (chars.length >= 2 && chars.every((c) => c in DIGITS)) {
    return Number(chars.map((c) => DIGITS[c]).join(''));
  }

  let total = 0;
  let section = 0;
  let pending: number | null = null;
  let lastUnit = 1;
  let zeroAfterUnit = false;
  for (const c of chars) {
    const digit = DIGITS[c];
    const unit = UNITS[c];
    const sectionUnit = SECTION_UNITS[c];
    if (digit !== undefined) {
      pending = digit;
      if (digit === 0) zeroAfterUnit = true;
    } else if (unit !== undefined) {
      section += (pending ?? 1) * unit;
      pending = null;
      lastUnit = unit;
      zeroAfterUnit = false;
    } else if (sectionUnit !== undefined) {
      // 亿 scales everything read so far, so "一万亿" is 10¹² and not 10⁴.
      if (sectionUnit > 10_000) total = (total + section + (pending ?? 0)) * sectionUnit;
      else total += (section + (pending ?? 0)) * sectionUnit;
      section = 0;
      pending = null;
      lastUnit = sectionUnit;
      zeroAfterUnit = false;
    }
  }
  if (pending !== null) {
    // A digit trailing a unit of a hundred or more is the next lower place: "三千二" = 3,200.
    section += lastUnit >= 100 && !zeroAfterUnit ? (pending * lastUnit) / 10 : pending;
  }
  return total + section;
}

const DECIMAL_WITH_SECTION = /^(\d+(?:\.\d+)?)(万|亿)?$/;

/**
 * Reads a spoken or typed quantity: digits or Chinese numerals, with "万"/"亿" and "半".
 * "三个半" = 3.5, "1.5万" = 15,000, "半" = 0.5. Anything unreadable gives null.
 */
export function parseQuantity(text: string): number | null {
  let rest = text.replace(/[,，\s个]/g, '');
  if (rest === '') return null;
  let half = 0;
  if (rest.endsWith('半')) {
    half = 0.5;
    rest = rest.slice(0, -1);
    if (rest === '') return half;
  }
  const decimal = DECIMAL_WITH_SECTION.exec(rest);
  if (decimal) {
    // Scaling through the exponent keeps "1.1万" at exactly 11,000.
    const exponent = decimal[2] === '万' ? 'e4' : decimal[2] === '亿' ? 'e8' : '';
    return Number(decimal[1] + exponent) + half;
  }
  const numeral = parseChineseNumber(rest);
  return Number.isNaN(numeral) ? null : numeral + half;
}
