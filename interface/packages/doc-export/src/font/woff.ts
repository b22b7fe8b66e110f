// Unpacks a WOFF 1.0 font into the plain TrueType/OpenType file it was made
// from, so the PDF writer can embed it.
import { unzlibSync } from 'fflate';

const WOFF_SIGNATURE = 0x774f4646; // "wOFF"
const WOFF_HEADER_SIZE = 44;
const WOFF_ENTRY_SIZE = 20;
const SFNT_HEADER_SIZE = 12;
const SFNT_ENTRY_SIZE = 16;

export const BROKEN_FONT_MESSAGE = '内嵌字体文件已损坏，无法导出 PDF';

export function isWoff(bytes: Uint8Array): boolean {
  return bytes.length >= 4 && readUint32(bytes, 0) === WOFF_SIGNATURE;
}

interface TableEntry {
  tag: number;
  offset: number;
  compLength: number;
  origLength: number;
  origChecksum: number;
}

/** A WOFF file becomes its sfnt form; any other file is returned unchanged. */
export function toSfnt(bytes: Uint8Array): Uint8Array {
  return isWoff(bytes) ? unpackWoff(bytes) : bytes;
}

export function unpackWoff(woff: Uint8Array): Uint8Array {
  if (woff.length < WOFF_HEADER_SIZE || !isWoff(woff)) throw new Error(BROKEN_FONT_MESSAGE);
  const view = new DataView(woff.buffer, woff.byteOffset, woff.byteLength);
  const flavor = view.getUint32(4);
  const numTables = view.getUint16(12);
  if (numTables === 0 || WOFF_HEADER_SIZE + numTables * WOFF_ENTRY_SIZE > woff.length) {
    throw new Error(BROKEN_FONT_MESSAGE);
  }

  const entries: TableEntry[] = [];
  for (let k = 0; k < numTables; k++) {
    const at = WOFF_HEADER_SIZE + k * WOFF_ENTRY_SIZE;
    const entry = {
      tag: view.getUint32(at),
      offset: view.getUint32(at + 4),
      compLength: view.getUint32(at + 8),
      origLength: view.getUint32(at + 12),
      origChecksum: view.getUint32(at + 16),
    };
    if (entry.offset + entry.compLength > woff.length || entry.compLength > entry.origLength) {
      throw new Error(BROKEN_FONT_MESSAGE);
    }
    entries.push(entry);
  }
  entries.sort((a, b) => a.tag - b.tag);

  const tables = entries.map((entry) => tableData(woff, entry));
  let size = SFNT_HEADER_SIZE + numTables * SFNT_ENTRY_SIZE;
  for (const table of tables) size += padded(table.length);

  const sfnt = new Uint8Array(size);
  const out = new DataView(sfnt.buffer);
  const { searchRange, entrySelector, rangeShift } = searchValues(numTables);
  out.setUint32(0, flavor);
  out.setUint16(4, numTables);
  out.setUint16(6, searchRange);
  out.setUint16(8, entrySelector);
  out.setUint16(10, rangeShift);

  let dataOffset = SFNT_HEADER_SIZE + numTables * SFNT_ENTRY_SIZE;
  entries.forEach((entry, k) => {
    const table = tables[k]!;
    const at = SFNT_HEADER_SIZE + k * SFNT_ENTRY_SIZE;
    out.setUint32(at, entry.tag);
    out.setUint32(at + 4, entry.origChecksum);
    out.setUint32(at + 8, dataOffset);
    out.setUint32(at + 12, entry.origLength);
    sfnt.set(table, dataOffset);
    dataOffset += padded(table.length); // the padding stays zero
  });
  return sfnt;
}

function tableData(woff: Uint8Array, entry: TableEntry): Uint8Array {
  const stored = woff.subarray(entry.offset, entry.offset + entry.compLength);
  if (entry.compLength === entry.origLength) return stored;
  let table: Uint8Array;
  try {
    table = unzlibSync(stored);
  } catch {
    throw new Error(BROKEN_FONT_MESSAGE);
  }
  if (table.length !== entry.origLength) throw new Error(BROKEN_FONT_MESSAGE);
  return table;
}

function searchValues(numTables: number): { searchRange: number; entrySelector: number; rangeShift: number } {
  let entrySelector = 0;
  while (2 ** (entrySelector + 1) <= numTables) entrySelector++;
  const searchRange = 2 ** entrySelector * 16;
  return { searchRange, entrySelector, rangeShift: numTables * 16 - searchRange };
}

function padded(length: number): number {
  return (length + 3) & ~3;
}

function readUint32(bytes: Uint8Array, at: number): number {
  return ((bytes[at]! << 24) | (bytes[at + 1]! << 16) | (bytes[at + 2]! << 8) | bytes[at + 3]!) >>> 0;
}
