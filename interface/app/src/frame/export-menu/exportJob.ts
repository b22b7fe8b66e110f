import type { DocStyle, ExportProgress, FontLoader } from '@tavio/doc-export';

export type ExportFormat = 'docx' | 'pdf';

/** One file to build: everything the export needs, so it can run away from the page. */
export interface ExportJob {
  format: ExportFormat;
  markdown: string;
  title: string;
  style: DocStyle;
  /** The export day, in milliseconds since the epoch. */
  date: number;
}

/** The export's own stages, then fetching the font before a PDF. */
export type BuildProgress = ExportProgress | { stage: 'font' };

export type BuildFile = (job: ExportJob, onProgress: (progress: BuildProgress) => void) => Promise<Uint8Array>;

/** Builds the file with the export package, in whatever thread calls it. */
export async function buildExport(job: ExportJob, onProgress: (progress: BuildProgress) => void, loadFont: FontLoader): Promise<Uint8Array> {
  const exporter = await import('@tavio/doc-export');
  const options = { date: new Date(job.date), onProgress };
  if (job.format === 'docx') return exporter.exportDocx(job.markdown, job.title, job.style, options);
  onProgress({ stage: 'font' });
  const font = await exporter.loadExportFont(loadFont);
  return exporter.exportPdf(job.markdown, job.title, font, job.style, options);
}
