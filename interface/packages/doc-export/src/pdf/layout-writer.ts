// A page writer set up for a layout template: the template's margins in points and the
// export font in its plain form. The document export and the dossier both start here.
import { plainFont } from '../font/plain-font.ts';
import type { EffectiveLayout } from '../templates.ts';
import { mmToPoints } from './page-constants.ts';
import { PdfPageWriter } from './page-writer.ts';

export function createLayoutWriter(fontBytes: Uint8Array, layout: EffectiveLayout): Promise<PdfPageWriter> {
  const { top, right, bottom, left } = layout.marginsMm;
  const margins = { top: mmToPoints(top), right: mmToPoints(right), bottom: mmToPoints(bottom), left: mmToPoints(left) };
  return PdfPageWriter.create(plainFont(fontBytes), margins);
}
