import { describe, expect, it } from 'vitest';
import {
  DOC_STYLE_STORAGE_KEY,
  defaultDocStyle,
  normalizeDocStyle,
  readDocStyle,
  saveDocStyle,
  type KeyValueStorage,
} from './style.ts';

function memoryStorage(initial: Record<string, string> = {}): KeyValueStorage & { data: Record<string, string> } {
  const data = { ...initial };
  return { data, getItem: (key) => data[key] ?? null, setItem: (key, value) => { data[key] = value; } };
}

const pngLogo = (payloadLength: number) => 'data:image/png;base64,' + 'A'.repeat(payloadLength);

describe('normalizeDocStyle', () => {
  it('replaces out-of-range and unknown values by the defaults', () => {
    const style = normalizeDocStyle({ template: 'memo', bodySize: 30, marginMm: 5, lineHeight: Number.NaN, followTemplate: 'yes' });
    expect(style).toEqual(defaultDocStyle());
  });

  it.each<[string, unknown, Partial<ReturnType<typeof defaultDocStyle>>]>([
    ['range ends are kept', { bodySize: 8, lineHeight: 3, marginMm: 40 }, { bodySize: 8, lineHeight: 3, marginMm: 40 }],
    ['numbers in text are not numbers', { bodySize: '12' }, { bodySize: 10.5 }],
    ['font is trimmed, blank falls back', { bodyFont: '   ' }, { bodyFont: '宋体' }],
    ['font kept', { bodyFont: ' 楷体 ' }, { bodyFont: '楷体' }],
    ['signature trimmed and cut to 200', { signature: `  ${'签'.repeat(250)}` }, { signature: '签'.repeat(200) }],
    ['switches must be booleans', { showDate: 1, blankLines: 'true', followTemplate: 0 }, { showDate: false, blankLines: false, followTemplate: true }],
    ['known template kept', { template: 'letter', followTemplate: false }, { template: 'letter', followTemplate: false }],
  ])('%s', (_name, input, expected) => {
    expect(normalizeDocStyle(input)).toMatchObject(expected);
  });

  it('cuts letterhead texts to their limits and empties non-texts', () => {
    const { letterhead } = normalizeDocStyle({
      letterhead: { firmName: 'x'.repeat(70), address: 'y'.repeat(130), postalCode: ' 5100001234567 ', phone: 42, lawyer: null, docNo: 'z'.repeat(31) },
    });
    expect(letterhead).toEqual({
      firmName: 'x'.repeat(60), address: 'y'.repeat(120), postalCode: '5100001234', phone: '', lawyer: '', licenseNo: '',
      docNo: 'z'.repeat(30), logo: '',
    });
  });

  it.each<[string, unknown, boolean]>([
    ['png at the length limit', pngLogo(400_000 - 'data:image/png;base64,'.length), true],
    ['jpeg with padding', 'data:image/jpeg;base64,/9j/AA==', true],
    ['jpg, surrounding space trimmed', '  data:image/jpg;base64,/9j/  ', true],
    ['one character too long', pngLogo(400_001 - 'data:image/png;base64,'.length), false],
    ['gif', 'data:image/gif;base64,R0lGOD', false],
    ['not base64', 'data:image/png;base64,abc$', false],
    ['no payload', 'data:image/png;base64,', false],
    ['not text', 12, false],
  ])('logo: %s', (_name, logo, kept) => {
    const normalized = normalizeDocStyle({ letterhead: { logo } }).letterhead.logo;
    expect(normalized).toBe(kept ? String(logo).trim() : '');
  });
});

describe('readDocStyle and saveDocStyle', () => {
  it.each<[string, KeyValueStorage | null]>([
    ['no storage', null],
    ['missing key', memoryStorage()],
    ['unparsable JSON', memoryStorage({ [DOC_STYLE_STORAGE_KEY]: '{not json' })],
    ['JSON that is not a record', memoryStorage({ [DOC_STYLE_STORAGE_KEY]: '[1,2]' })],
    ['storage that throws', { getItem: () => { throw new Error('denied'); }, setItem: () => undefined }],
  ])('reads the defaults from %s', (_name, storage) => {
    expect(readDocStyle(storage)).toEqual(defaultDocStyle());
  });

  it('stores the normalised record and reads it back', () => {
    const storage = memoryStorage();
    const saved = saveDocStyle({ ...defaultDocStyle(), template: 'opinion', bodySize: 99, signature: ' 某所 ' }, storage);
    expect(saved).toMatchObject({ template: 'opinion', bodySize: 10.5, signature: '某所' });
    expect(JSON.parse(storage.data[DOC_STYLE_STORAGE_KEY]!)).toEqual(saved);
    expect(readDocStyle(storage)).toEqual(saved);
  });

  it('still yields the normalised record when the write fails', () => {
    const failing: KeyValueStorage = { getItem: () => null, setItem: () => { throw new Error('quota'); } };
    expect(saveDocStyle({ template: 'compact' }, failing)).toMatchObject({ template: 'compact' });
  });
});
