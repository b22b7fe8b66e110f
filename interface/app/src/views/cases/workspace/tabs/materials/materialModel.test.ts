import { describe, expect, it } from 'vitest';
import type { LocalFileManifestItem } from '../../../../../host/localRecords';
import {
  analysisErrorText, caseFolderFiles, categoryFromName, fileListMarkdown, formatMap, INITIAL_FORMATS, mergeRows, pendingLocalFiles, readLinks, sizeText,
  toMaterial, uploadType, type Material,
} from './materialModel';

const file = (relativePath: string, size = 10): LocalFileManifestItem => ({
  clientFileId: relativePath, name: relativePath.split('/').at(-1)!, relativePath, mimeType: null, sizeBytes: String(size), modifiedAt: null,
});
const material = (id: string, fileId: string, pinned = false): Material => ({
  ...toMaterial({ material: { id, fileId, title: id, pinned, updatedAt: '2026-03-05T00:00:00Z', version: 1 } }),
});

describe('materials model', () => {
  it.each([
    ['（2024）民事判决书.pdf', '裁判与通知'],
    ['民事起诉状.docx', '诉讼文书'],
    ['询问笔录.pdf', '笔录'],
    ['授权委托书.jpg', '委托手续'],
    ['证据清单.xlsx', '证据材料'],
    ['租赁协议.pdf', '合同文件'],
    ['scan.PDF', '文档'],
    ['流水.csv', '表格'],
    ['photo.heic', '图片'],
    ['call.m4a', '音视频'],
    ['all.7z', '压缩包'],
    ['README', '其他'],
  ])('file name %s falls into %s', (name, category) => expect(categoryFromName(name)).toBe(category));

  it.each([
    [Number.NaN, '—'], [-1, '—'], [0, '0 B'], [1023, '1023 B'], [1024, '1 KB'], [1536 * 1024, '1.5 MB'], [3 * 1024 ** 3, '3.00 GB'],
  ])('size %s reads %s', (bytes, expected) => expect(sizeText(bytes)).toBe(expected));

  it.each([
    [null, '解析失败'],
    ['文件损坏', '文件损坏'],
    ['OCR engine timeout', '解析超时'],
    ['rate_limit exceeded', '请求过于频繁，稍后再试'],
    ['unsupported mime', '文件格式不支持解析'],
    ['ocr failed', '文字识别失败'],
    ['file is encrypted', '文件已加密'],
    ['something odd', '解析失败'],
  ])('analysis error %s reads %s', (error, expected) => expect(analysisErrorText(error)).toBe(expected));

  it('accepts uploads by extension and size, with the format table once it is loaded', () => {
    expect(uploadType('a.pdf', 20_971_520, INITIAL_FORMATS)).toBe('application/pdf');
    expect(uploadType('a.pdf', 20_971_521, INITIAL_FORMATS)).toBeNull();
    expect(uploadType('a.pdf', 0, INITIAL_FORMATS)).toBeNull();
    expect(uploadType('合同.docx', 10, INITIAL_FORMATS)).toBeNull();
    const loaded = formatMap({
      formats: [
        { extensions: ['DOCX'], contentType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', extraction: 'docx' },
        { extensions: ['doc'], contentType: 'application/msword', extraction: 'unsupported' },
      ],
    });
    expect(uploadType('合同.docx', 10, loaded)).toMatch(/wordprocessingml/);
    expect(uploadType('old.doc', 10, loaded)).toBeNull();
  });

  it('merges linked files with their materials, pinned ones first, and cloud-only materials last', () => {
    const files = [file('a.pdf'), file('b.pdf'), file('c.pdf')];
    const materials = [material('m1', 'f1'), material('m2', 'f2', true), material('m3', 'f3', true)];
    const links = readLinks(JSON.stringify({ 'a.pdf': 'f1', 'b.pdf': 'f2', 'c.pdf': 'gone', bad: 3 }));
    const rows = mergeRows(files, materials, links, 0);
    expect(rows.map((r) => [r.key, r.place])).toEqual([
      ['local:b.pdf', '本机 + 云端'], ['local:a.pdf', '本机 + 云端'], ['local:c.pdf', '本机'], ['cloud:m3', '云端'],
    ]);
    expect(rows[3]!.time).toBe('3月5日 归档');
    expect(pendingLocalFiles(files, materials, links).map((f) => f.relativePath)).toEqual(['c.pdf']);
    expect(readLinks('[1]')).toEqual({});
  });

  it('lists the case folder folders first at every level, without Office lock and hidden files', () => {
    const listed = ['B.pdf', 'a.pdf', '~$起诉状.docx', '证据/~$清单.xlsx', '._合同.pdf', '证据/二/x.pdf', '证据/清单.xlsx', 'A/z.pdf', '证据/a.pdf'].map((p) => file(p));
    expect(caseFolderFiles(listed).map((f) => f.relativePath)).toEqual(['A/z.pdf', '证据/二/x.pdf', '证据/a.pdf', '证据/清单.xlsx', 'B.pdf', 'a.pdf']);
  });

  it('writes the file list as a table whose cells cannot break it', () => {
    const files = [{ ...file('证据/合同|补充*2*.pdf', 48_213), modifiedAt: new Date(2026, 2, 5, 12).getTime() / 1000 }, file('起诉状.docx', 0)];
    expect(fileListMarkdown(files, new Date(2026, 2, 6)).split('\n')).toEqual([
      '共 2 份文件，清单生成于 2026-03-06。',
      '',
      '| 序号 | 文件 | 所在文件夹 | 大小 | 修改日期 |',
      '| --- | --- | --- | --- | --- |',
      '| 1 | 合同\\|补充\\*2\\*.pdf | 证据 | 47 KB | 2026-03-05 |',
      '| 2 | 起诉状.docx | （根目录） | 0 B | — |',
    ]);
  });
});
