import type { KeyValueStorage } from '@tavio/doc-export';
import { errorText } from '@tavio/norvel-api';
import type { ToastAction } from '../../ui/toasts/toasts';

export type ExportFormat = 'docx' | 'pdf';

export interface ExportRequest {
  format: ExportFormat;
  /** Names the file and heads the document. */
  title: string;
  getMarkdown: () => string | Promise<string>;
  /** The folder to save into (a case folder); the downloads folder when absent. */
  targetDir?: string | null;
}

/** What the export needs from the application; the defaults are wired in `defaultExportDeps`. */
export interface ExportDeps {
  /** The export package, loaded on first use so it stays out of the first page load. */
  loadExporter: () => Promise<typeof import('@tavio/doc-export')>;
  fetchFont: () => Promise<Uint8Array>;
  storage: () => KeyValueStorage | null;
  saveCaseFile: (targetDir: string | null, fileName: string, file: Blob) => Promise<string>;
  openCasePath: (path: string, options: { reveal?: boolean }) => Promise<void>;
  toast: {
    success: (message: string, action?: ToastAction) => unknown;
    error: (message: string, action?: ToastAction) => unknown;
  };
  now: () => Date;
}

const FORMAT_LABEL: Record<ExportFormat, string> = { docx: 'Word', pdf: 'PDF' };
const MEDIA_TYPE: Record<ExportFormat, string> = {
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  pdf: 'application/pdf',
};

/**
 * Builds the file with the stored document style, saves it through the host
 * (into the target folder, or without one where the host picks the downloads folder) and reports the
 * outcome as a toast. Never throws.
 */
export async function exportAndSave(request: ExportRequest, deps: ExportDeps): Promise<void> {
  const { format, title } = request;
  try {
    const markdown = await request.getMarkdown();
    const exporter = await deps.loadExporter();
    const style = exporter.readDocStyle(deps.storage());
    const options = { date: deps.now() };
    const bytes = format === 'docx'
      ? await exporter.exportDocx(markdown, title, style, options)
      : await exporter.exportPdf(markdown, title, await exporter.loadExportFont(deps.fetchFont), style, options);
    const fileName = exporter.exportFileName(title, format);
    const savedPath = await deps.saveCaseFile(request.targetDir ?? null, fileName, new Blob([bytes as Uint8Array<ArrayBuffer>], { type: MEDIA_TYPE[format] }));
    deps.toast.success(`已保存「${fileName}」`, {
      label: '在文件夹中显示',
      handler: () => {
        deps.openCasePath(savedPath, { reveal: true }).catch((error: unknown) => {
          deps.toast.error(errorText(error, '打开失败'));
        });
      },
    });
  } catch (error) {
    deps.toast.error(errorText(error, `导出 ${FORMAT_LABEL[format]} 失败`));
  }
}
