import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import * as docExport from '@tavio/doc-export';
import type { DocStyle, KeyValueStorage } from '@tavio/doc-export';
import { describe, expect, it } from 'vitest';
import type { ToastAction } from '../../ui/toasts/toasts';
import { exportAndSave, type ExportDeps, type ExportStage } from './exportAndSave';
import { buildExport } from './exportJob';

const require = createRequire(import.meta.url);
const fontPath = require.resolve('@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff');

interface Recorder {
  deps: ExportDeps;
  saved: { targetDir: string | null; fileName: string; bytes: Uint8Array }[];
  toasts: { tone: 'success' | 'error'; message: string; action?: ToastAction }[];
  revealed: { path: string; reveal?: boolean }[];
  styles: DocStyle[];
}

function recorder(overrides: Partial<ExportDeps> = {}, stored: object | null = null): Recorder {
  const record: Recorder = { deps: undefined as unknown as ExportDeps, saved: [], toasts: [], revealed: [], styles: [] };
  const storage: KeyValueStorage = {
    getItem: (key) => (stored && key === docExport.DOC_STYLE_STORAGE_KEY ? JSON.stringify(stored) : null),
    setItem: () => undefined,
  };
  record.deps = {
    loadExporter: async () => docExport,
    // The real package in this thread, with the style each job carries noted down.
    buildFile: (job, onProgress) => {
      record.styles.push(job.style);
      return buildExport(job, onProgress, async () => new Uint8Array(readFileSync(fontPath)));
    },
    storage: () => storage,
    saveCaseFile: async (targetDir, fileName, file) => {
      record.saved.push({ targetDir, fileName, bytes: new Uint8Array(await file.arrayBuffer()) });
      return `/home/user/Downloads/${fileName}`;
    },
    openCasePath: async (path, options) => {
      record.revealed.push({ path, ...options });
    },
    toast: {
      success: (message, action) => record.toasts.push({ tone: 'success', message, ...(action ? { action } : {}) }),
      error: (message) => record.toasts.push({ tone: 'error', message }),
    },
    now: () => new Date(2026, 0, 2),
    ...overrides,
  };
  return record;
}

const ascii = (bytes: Uint8Array, length: number) => String.fromCharCode(...bytes.subarray(0, length));

describe('exportAndSave', () => {
  it('saves a Word file named after the title into the default folder and offers to reveal it', async () => {
    const run = recorder({}, { template: 'letter', letterhead: { docNo: '粤某律函' } });
    await exportAndSave({ format: 'docx', title: '合同/纠纷\\意见', getMarkdown: () => '# 标题\n\n正文' }, run.deps);

    expect(run.saved).toHaveLength(1);
    expect(run.saved[0]).toMatchObject({ targetDir: null, fileName: '合同_纠纷_意见.docx' });
    expect(ascii(run.saved[0]!.bytes, 2)).toBe('PK');
    expect(run.styles[0]).toMatchObject({ template: 'letter', letterhead: { docNo: '粤某律函' } });

    expect(run.toasts).toEqual([{ tone: 'success', message: '已保存「合同_纠纷_意见.docx」', action: expect.objectContaining({ label: '在文件夹中显示' }) }]);
    run.toasts[0]!.action!.handler();
    await Promise.resolve();
    expect(run.revealed).toEqual([{ path: '/home/user/Downloads/合同_纠纷_意见.docx', reveal: true }]);
  });

  it('builds a PDF with the embedded font into the given folder and names an untitled export Tavio文书', async () => {
    const run = recorder();
    const stages: ExportStage['stage'][] = [];
    const onProgress = (stage: ExportStage) => stages.push(stage.stage);
    await exportAndSave({ format: 'pdf', title: '  ', getMarkdown: async () => '正文', targetDir: '/cases/甲案', onProgress }, run.deps);
    expect(stages).toEqual(['font', 'read', 'layout', 'write', 'save']);
    expect(run.saved[0]).toMatchObject({ targetDir: '/cases/甲案', fileName: 'Tavio文书.pdf' });
    expect(ascii(run.saved[0]!.bytes, 5)).toBe('%PDF-');
    expect(run.styles[0]).toEqual(docExport.defaultDocStyle());
    expect(run.toasts.map((t) => t.message)).toEqual(['已保存「Tavio文书.pdf」']);
  });

  it.each<[string, 'docx' | 'pdf', Partial<ExportDeps>, string]>([
    ['the browser refuses to write', 'docx',
      { saveCaseFile: async () => { throw new Error('浏览器模式不能写本机文件，请在桌面壳里操作'); } },
      '浏览器模式不能写本机文件，请在桌面壳里操作'],
    ['the host rejects with bare text', 'pdf',
      { saveCaseFile: async () => { throw '写入文件失败：No space left on device'; } },
      '导出 PDF 失败'],
    ['the writer fails', 'pdf',
      { buildFile: async () => { throw new Error('Unknown font format'); } },
      '导出 PDF 失败'],
    ['the Markdown cannot be had', 'docx',
      {},
      '导出 Word 失败'],
  ])('reports a failure when %s', async (name, format, overrides, message) => {
    const run = recorder(overrides);
    const getMarkdown = name === 'the Markdown cannot be had' ? () => Promise.reject(new Error('gone')) : () => '正文';
    await exportAndSave({ format, title: '文书', getMarkdown }, run.deps);
    expect(run.toasts).toEqual([{ tone: 'error', message }]);
  });

  it('reports a failed reveal', async () => {
    const run = recorder({ openCasePath: async () => { throw new Error('打开失败：no file manager'); } });
    await exportAndSave({ format: 'docx', title: '文书', getMarkdown: () => '正文' }, run.deps);
    run.toasts[0]!.action!.handler();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(run.toasts[1]).toEqual({ tone: 'error', message: '打开失败：no file manager' });
  });
});
