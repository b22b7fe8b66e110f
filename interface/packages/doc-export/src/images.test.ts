import { describe, expect, it } from 'vitest';
import { decodeImageDataUrl, fitIntoBox, imagePixelSize } from './images.ts';
import { makePng, pngDataUrl } from './test-support/png.ts';

/** SOI, an APP0 segment, then a frame header with the given marker. */
function jpegHeader(frameMarker: number, width: number, height: number): Uint8Array {
  const app0 = [0xff, 0xe0, 0x00, 0x06, 0x4a, 0x46, 0x49, 0x46];
  const frame = [0xff, frameMarker, 0x00, 0x0b, 0x08, height >> 8, height & 0xff, width >> 8, width & 0xff, 0x01, 0x01];
  return new Uint8Array([0xff, 0xd8, ...app0, ...frame]);
}

describe('logo pictures', () => {
  it.each<[string, Uint8Array, { width: number; height: number } | null]>([
    ['PNG header', makePng(300, 120), { width: 300, height: 120 }],
    ['PNG shorter than 24 bytes', makePng(3, 2).subarray(0, 23), null],
    ['JPEG baseline frame', jpegHeader(0xc0, 640, 480), { width: 640, height: 480 }],
    ['JPEG progressive frame', jpegHeader(0xc2, 17, 9), { width: 17, height: 9 }],
    ['JPEG whose only C-marker is a Huffman table', jpegHeader(0xc4, 640, 480), null],
    ['not an image', new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8, 9]), null],
  ])('reads the size of %s', (_name, bytes, expected) => {
    expect(imagePixelSize(bytes)).toEqual(expected);
  });

  it.each<[string, { width: number; height: number } | null, { width: number; height: number }]>([
    ['wide picture limited by width', { width: 440, height: 90 }, { width: 220, height: 45 }],
    ['tall picture limited by height', { width: 100, height: 180 }, { width: 50, height: 90 }],
    ['small picture never enlarged', { width: 20, height: 10 }, { width: 20, height: 10 }],
    ['unknown size takes the box', null, { width: 220, height: 90 }],
  ])('fits %s', (_name, size, expected) => {
    expect(fitIntoBox(size, { width: 220, height: 90 })).toEqual(expected);
  });

  it('decodes only data URLs whose bytes really are PNG or JPEG', () => {
    const png = makePng(2, 2);
    expect(decodeImageDataUrl(pngDataUrl(png))).toEqual({ kind: 'png', bytes: png });
    // The declared type does not matter, the file signature does.
    expect(decodeImageDataUrl('data:image/png;base64,' + Buffer.from(jpegHeader(0xc0, 1, 1)).toString('base64'))?.kind).toBe('jpg');
    expect(decodeImageDataUrl('data:image/png;base64,AAAA')).toBeNull();
  });
});
