import { parseChineseNumber } from './chinese-number.ts';

const DECIMAL = /^(?:\d+(?:\.\d*)?|\.\d+)$/;

// Capital figures as written on cheques and in judgments, and their traditional forms,
// mapped onto the ordinary numerals the numeral reader knows.
const CAPITAL_FIGURES: Readonly<Record<string, string>> = {
  壹: '一', 贰: '二', 貳: '二', 叁: '三', 參: '三', 叄: '三', 肆: '四', 伍: '五', 陆: '六', 陸: '六',
  柒: '七', 捌: '八', 玖: '九', 拾: '十', 佰: '百', 仟: '千', 萬: '万', 億: '亿',
};

const SMALL_UNIT = /^(?:([一二三四五六七八九])角)?零?(?:([一二三四五六七八九])分)?$/;

/** Digits with an optional trailing "万": "50万" = 500,000, "1,234.5" after commas are gone. */
function readDecimal(text: string): number | null {
  let rest = text;
  let exponent = '';
  if (rest.endsWith('万')) {
    rest = rest.slice(0, -1);
    exponent = 'e4';
  }
  if (!DECIMAL.test(rest)) return null;
  // Scaling through the exponent keeps "1.1万" at exactly 11,000.
  const value = Number(rest + exponent);
  return Number.isFinite(value) ? value : null;
}

/** The yuan part of a written amount: digits ("12", "50万") or numerals ("壹万伍仟"). */
function readYuan(text: string): number | null {
  const decimal = readDecimal(text);
  if (decimal !== null) return decimal;
  // A bare "万" or "亿" names no amount.
  if (/^[万亿]*$/.test(text)) return null;
  const numeral = parseChineseNumber(text);
  return Number.isNaN(numeral) ? null : numeral;
}

/**
 * An amount written out: "壹万伍仟元整", "人民币壹佰贰拾叁元肆角伍分", "五万元", "12元".
 * The yuan, jiao and fen parts are read apart; null when any part is unreadable.
 */
function readWrittenAmount(text: string): number | null {
  const plain = [...text]
    .map((c) => CAPITAL_FIGURES[c] ?? c)
    .join('')
    .replace(/^人民币/, '')
    .replace(/^[¥￥]/, '')
    .replace(/[整正]$/, '');
  const yuanMark = plain.search(/[元圆]/);
  const smallStart = plain.search(/[角分]/) >= 0 ? plain.search(/[一二三四五六七八九]?[角分]|零/) : -1;
  let yuanText: string;
  let smallText: string;
  if (yuanMark >= 0) {
    yuanText = plain.slice(0, yuanMark);
    smallText = plain.slice(yuanMark + 1);
  } else if (smallStart >= 0) {
    yuanText = plain.slice(0, smallStart);
    smallText = plain.slice(smallStart);
  } else {
    yuanText = plain;
    smallText = '';
  }
  if (yuanText === '' && smallText === '') return null;
  const yuan = yuanText === '' ? 0 : readYuan(yuanText);
  const small = SMALL_UNIT.exec(smallText.replace(/^零/, ''));
  if (yuan === null || !small) return null;
  const jiao = small[1] ? parseChineseNumber(small[1]) : 0;
  const fen = small[2] ? parseChineseNumber(small[2]) : 0;
  // Whole fen are added to the yuan without passing through a binary fraction of a yuan.
  return (Math.round(yuan * 100) + jiao * 10 + fen) / 100;
}

/**
 * Reads a money field: commas and white space are ignored and a trailing "万" multiplies
 * by 10,000 ("50万" = 500,000). An amount written out in capital figures or numerals is
 * read too ("壹万伍仟元整" = 15,000, "五万元" = 50,000, "伍角" = 0.5). Negative or
 * unreadable input gives null.
 */
export function parseAmountInput(text: string): number | null {
  const rest = text.trim().replace(/[,，\s]/g, '');
  if (rest === '') return null;
  return readDecimal(rest) ?? readWrittenAmount(rest);
}

/** Reads a plain number field (hours, days, years, months): a finite number ≥ 0, empty → null. */
export function parseNumberInput(text: string): number | null {
  const rest = text.trim();
  if (!DECIMAL.test(rest)) return null;
  const value = Number(rest);
  return Number.isFinite(value) ? value : null;
}
