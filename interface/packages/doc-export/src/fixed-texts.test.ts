import { describe, expect, it } from 'vitest';
import {
  BLANK_PLACEHOLDER,
  coverTexts,
  documentNumberText,
  exportDateText,
  exportFileName,
  footerFirmLine,
  letterheadLines,
  signatureLines,
} from './fixed-texts.ts';
import { normalizeDocStyle } from './style.ts';

const day = new Date(2026, 2, 7);
const style = (record: object) => normalizeDocStyle(record);
const firm = { firmName: '广东某某律师事务所', address: '广州市天河区某路 1 号', postalCode: '510000', phone: '020-00000000' };

describe('fixed texts', () => {
  it('writes the date without leading zeros', () => {
    expect(exportDateText(day)).toBe('2026年3月7日');
  });

  it.each<[string, object, string]>([
    ['prefix with the year and two ideographic spaces', { letterhead: { docNo: '粤某律函' } }, '粤某律函〔2026〕第\u3000\u3000号'],
    ['no prefix, blank lines on', { blankLines: true }, BLANK_PLACEHOLDER],
    ['no prefix, blank lines off', {}, ''],
  ])('document number: %s', (_name, record, expected) => {
    expect(documentNumberText(style(record), day)).toBe(expected);
  });

  it.each<[string, object, { firmName: string; contact: string }]>([
    ['all filled', { letterhead: firm }, { firmName: firm.firmName, contact: '地址：广州市天河区某路 1 号　邮编：510000　电话：020-00000000' }],
    ['gaps left out', { letterhead: { phone: '123' } }, { firmName: '', contact: '电话：123' }],
    ['gaps kept for handwriting', { blankLines: true, letterhead: { phone: '123' } },
      { firmName: BLANK_PLACEHOLDER, contact: `地址：${BLANK_PLACEHOLDER}\u3000邮编：${BLANK_PLACEHOLDER}\u3000电话：123` }],
  ])('letterhead lines: %s', (_name, record, expected) => {
    expect(letterheadLines(style(record))).toEqual(expected);
  });

  it('joins the footer firm line from the filled parts only', () => {
    expect(footerFirmLine(style({ letterhead: firm }))).toBe('广东某某律师事务所　·　广州市天河区某路 1 号　·　电话：020-00000000');
    expect(footerFirmLine(style({ blankLines: true, letterhead: { address: '某地' } }))).toBe('某地');
  });

  it.each<[string, object, 'simple' | 'formal', string[]]>([
    ['simple, nothing set', {}, 'simple', []],
    ['simple with date', { signature: '张律师', showDate: true }, 'simple', ['张律师', '2026年3月7日']],
    ['formal falls back to the firm name', { letterhead: { ...firm, lawyer: '李四', licenseNo: '14401200000000000' } }, 'formal',
      ['承办律师：李四', '执业证号：14401200000000000', '广东某某律师事务所']],
    ['formal without lawyer, blank lines on', { blankLines: true, signature: '某所' }, 'formal',
      [`承办律师：${BLANK_PLACEHOLDER}`, `执业证号：${BLANK_PLACEHOLDER}`, '某所']],
    ['formal without lawyer, blank lines off', { signature: '某所', showDate: true }, 'formal', ['某所', '2026年3月7日']],
  ])('signature: %s', (_name, record, kind, expected) => {
    expect(signatureLines(style(record), kind, day)).toEqual(expected);
  });

  it('puts the number and date on the cover only when there are any', () => {
    expect(coverTexts(style({ letterhead: firm }), '法律意见书', day)).toEqual({
      firmName: firm.firmName, title: '法律意见书', documentNumber: '', date: '',
    });
    expect(coverTexts(style({ showDate: true, letterhead: { docNo: 'A' } }), 'T', day)).toMatchObject({
      documentNumber: 'A〔2026〕第\u3000\u3000号', date: '2026年3月7日',
    });
  });

  it.each<[string, 'docx' | 'pdf', string]>([
    ['合同/纠纷\\意见', 'pdf', '合同_纠纷_意见.pdf'],
    ['', 'docx', 'Tavio文书.docx'],
    ['   ', 'pdf', 'Tavio文书.pdf'],
    ['  起诉状 ', 'docx', '起诉状.docx'],
  ])('file name of %j', (title, extension, expected) => {
    expect(exportFileName(title, extension)).toBe(expected);
  });
});
