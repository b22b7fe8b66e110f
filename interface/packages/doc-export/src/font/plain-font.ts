import { toSfnt } from './woff.ts';

const unpacked = new WeakMap<Uint8Array, Uint8Array>();

/** The font handed to an export in its plain form, unpacked once per byte array. */
export function plainFont(bytes: Uint8Array): Uint8Array {
  let font = unpacked.get(bytes);
  if (!font) {
    font = toSfnt(bytes);
    unpacked.set(bytes, font);
  }
  return font;
}
