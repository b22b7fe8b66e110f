// Logo pictures: decoding the stored data URL, telling PNG from JPEG, reading
// the pixel size from the file header, and fitting it into a box.

export type ImageKind = 'png' | 'jpg';

export interface ImageData {
  kind: ImageKind;
  bytes: Uint8Array;
}

export interface Size {
  width: number;
  height: number;
}

/** Bytes of a base64 data URL whose content is really a PNG or JPEG file; null otherwise. */
export function decodeImageDataUrl(dataUrl: string): ImageData | null {
  const comma = dataUrl.indexOf(',');
  if (!dataUrl.startsWith('data:image/') || comma < 0) return null;
  let bytes: Uint8Array;
  try {
    bytes = Uint8Array.from(atob(dataUrl.slice(comma + 1)), (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
  const kind = imageKind(bytes);
  return kind ? { kind, bytes } : null;
}

/** The file's own signature decides, not the name it came with. */
export function imageKind(bytes: Uint8Array): ImageKind | null {
  if (bytes.length >= 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e && bytes[3] === 0x47) return 'png';
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'jpg';
  return null;
}

/** Pixel size from a PNG header or the first JPEG start-of-frame marker; null when it cannot be found. */
export function imagePixelSize(bytes: Uint8Array): Size | null {
  const kind = imageKind(bytes);
  if (kind === 'png') return pngSize(bytes);
  if (kind === 'jpg') return jpegSize(bytes);
  return null;
}

function pngSize(bytes: Uint8Array): Size | null {
  if (bytes.length < 24) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return positiveSize(view.getUint32(16), view.getUint32(20));
}

function jpegSize(bytes: Uint8Array): Size | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let offset = 2;
  while (offset + 4 <= bytes.length) {
    if (bytes[offset] !== 0xff) return null;
    const marker = bytes[offset + 1]!;
    if (marker === 0xff) {
      offset++; // fill byte
      continue;
    }
    // Start-of-frame markers C0–CF, except DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      if (offset + 9 > bytes.length) return null;
      return positiveSize(view.getUint16(offset + 7), view.getUint16(offset + 5));
    }
    // Markers without a length field: SOI, EOI, RSTn, TEM.
    if (marker === 0xd8 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      offset += 2;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return null; // end of image or start of scan before any frame
    offset += 2 + view.getUint16(offset + 2);
  }
  return null;
}

function positiveSize(width: number, height: number): Size | null {
  return width > 0 && height > 0 ? { width, height } : null;
}

/** Scales a picture down (never up) to fit the box; without a known size the box itself is used. */
export function fitIntoBox(size: Size | null, box: Size): Size {
  if (!size) return { ...box };
  const scale = Math.min(box.width / size.width, box.height / size.height, 1);
  return { width: size.width * scale, height: size.height * scale };
}
