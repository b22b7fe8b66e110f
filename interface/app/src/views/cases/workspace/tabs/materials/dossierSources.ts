import type { DossierDocument } from '@tavio/doc-export';
import { shortDate, type Material } from './materialModel';

// What each selected material becomes in the dossier, decided before any download.

export interface PlaceholderReasons {
  unmergeable: string;
  unreadable: string;
}

export type Inclusion = '合并原件' | '整页图片' | '占位页';

export function inclusionOf(contentType: string): Inclusion {
  if (contentType === 'application/pdf') return '合并原件';
  if (contentType === 'image/png' || contentType === 'image/jpeg') return '整页图片';
  return '占位页';
}

/** The dossier document of a material; `download` is asked only for PDFs and pictures. */
export async function dossierDocument(
  material: Material,
  download: (m: Material) => Promise<Uint8Array>,
  reasons: PlaceholderReasons,
): Promise<DossierDocument> {
  const base = { title: material.title || material.filename, category: material.category, date: shortDate(material.updatedAt) };
  const inclusion = inclusionOf(material.contentType);
  if (inclusion === '占位页') return { ...base, source: { kind: 'placeholder', reason: reasons.unmergeable } };
  try {
    const bytes = await download(material);
    if (inclusion === '合并原件') return { ...base, source: { kind: 'pdf', bytes } };
    return { ...base, source: { kind: 'image', type: material.contentType === 'image/png' ? 'png' : 'jpg', bytes } };
  } catch {
    return { ...base, source: { kind: 'placeholder', reason: reasons.unreadable } };
  }
}

/** The saved file's name: the matter title with path separators replaced. */
export function dossierFileName(title: string | null): string {
  if (title === null) return '案件 · 卷宗.pdf';
  const cleaned = title.replace(/[/\\]/g, '_').trim();
  return `${cleaned === '' ? '卷宗' : cleaned} · 卷宗.pdf`;
}
