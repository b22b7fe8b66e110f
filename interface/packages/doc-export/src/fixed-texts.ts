// Texts built from the style record that both writers (and the dossier cover) print.
import type { DocStyle } from './style.ts';

/** Six full-width low lines, left for filling in by hand after printing. */
export const BLANK_PLACEHOLDER = '＿＿＿＿＿＿';

/** U+3000, the full-width space of Chinese typesetting. */
const IDEOGRAPHIC_SPACE = '\u3000';

export function exportDateText(date: Date): string {
  return `${date.getFullYear()}年${date.getMonth() + 1}月${date.getDate()}日`;
}

function blankOr(style: DocStyle, value: string): string {
  return value === '' && style.blankLines ? BLANK_PLACEHOLDER : value;
}

/** The prefix with the year and a gap for the number, the placeholder, or nothing. */
export function documentNumberText(style: DocStyle, date: Date): string {
  const prefix = style.letterhead.docNo;
  if (prefix !== '') return `${prefix}〔${date.getFullYear()}〕第${IDEOGRAPHIC_SPACE.repeat(2)}号`;
  return style.blankLines ? BLANK_PLACEHOLDER : '';
}

export interface LetterheadLines {
  firmName: string;
  contact: string;
}

export function letterheadLines(style: DocStyle): LetterheadLines {
  const { firmName, address, postalCode, phone } = style.letterhead;
  const pairs: [string, string][] = [['地址', address], ['邮编', postalCode], ['电话', phone]];
  const contact = pairs
    .map(([label, value]) => [label, blankOr(style, value)] as const)
    .filter(([, value]) => value !== '')
    .map(([label, value]) => `${label}：${value}`)
    .join(IDEOGRAPHIC_SPACE);
  return { firmName: blankOr(style, firmName), contact };
}

export function footerFirmLine(style: DocStyle): string {
  const { firmName, address, phone } = style.letterhead;
  return [firmName, address, phone === '' ? '' : `电话：${phone}`].filter((part) => part !== '').join(`${IDEOGRAPHIC_SPACE}·${IDEOGRAPHIC_SPACE}`);
}

export function signatureLines(style: DocStyle, kind: 'simple' | 'formal', date: Date): string[] {
  const dateLine = style.showDate ? exportDateText(date) : '';
  if (kind === 'simple') return [style.signature, dateLine].filter((line) => line !== '');
  const { lawyer, licenseNo, firmName } = style.letterhead;
  const lines: string[] = [];
  const lawyerValue = blankOr(style, lawyer);
  if (lawyerValue !== '') lines.push(`承办律师：${lawyerValue}`);
  const licenseValue = blankOr(style, licenseNo);
  if (licenseValue !== '') lines.push(`执业证号：${licenseValue}`);
  const signer = style.signature || firmName;
  if (signer !== '') lines.push(signer);
  if (dateLine !== '') lines.push(dateLine);
  return lines;
}

export interface CoverTexts {
  firmName: string;
  title: string;
  documentNumber: string;
  /** Empty unless the record shows the date. */
  date: string;
}

export function coverTexts(style: DocStyle, title: string, date: Date): CoverTexts {
  return {
    firmName: style.letterhead.firmName,
    title,
    documentNumber: documentNumberText(style, date),
    date: style.showDate ? exportDateText(date) : '',
  };
}

const FALLBACK_FILE_STEM = 'Tavio文书';

/** The saved file's name: the title with path separators made harmless, or a fixed stem. */
export function exportFileName(title: string, extension: 'docx' | 'pdf'): string {
  const stem = title.replace(/[/\\]/g, '_').trim();
  return `${stem === '' ? FALLBACK_FILE_STEM : stem}.${extension}`;
}
