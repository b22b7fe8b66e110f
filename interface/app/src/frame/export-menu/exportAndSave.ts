import type { KeyValueStorage } from '@tavio/doc-export';
import { errorText } from '@tavio/norvel-api';
import type { ToastAction } from '../../ui/toasts/toasts';
import type { BuildFile, BuildProgress, ExportFormat } from './exportJob';
import { FORMAT_LABEL } from './exportWorkerProtocol';

export type { ExportFormat } from './exportJob';

/** Where a running export is: building the file, then saving it. */
export type ExportStage = BuildProgress | { stage: 'save' };

export interface ExportRequest {
  format: ExportFormat;
  /** Names the file and heads the document. */
  title: string;
  getMarkdown: () => string | Promise<string>;
  /** The folder to save into (a case folder); the downloads folder when absent. */
  targetDir?: string | null;
  /** Told as the export moves on. */
  onProgress?: (stage: ExportStage) => void;
}

/** What the export needs from the application; the defaults are wired in `defaultExportDeps`. */
export interface ExportDeps {
  /** The export package (its light entry: the style record and file names), loaded on first use. */
  loadExporter: () => Promise<typeof import('@tavio/doc-export')>;
  /** Builds the file, away from the page where it can. */
  buildFile: BuildFile;
  storage: () => KeyValueStorage | null;
  saveCaseFile: (targetDir: string | null, fileName: string, file: Blob) => Promise<string>;
  openCasePath: (path: string, options: { reveal?: boolean }) => Promise<void>;
  toast: {
    success: (message: string, action?: ToastAction) => unknown;
    error: (message: string, action?: ToastAction) => unknown;
  };
  now: () => Date;
}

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
    const report = request.onProgress ?? (() => undefined);
    const bytes = await deps.buildFile({ format, markdown, title, style, date: deps.now().getTime() }, report);
    const fileName = exporter.exportFileName(title, format);
    report({ stage: 'save' });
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
