import { describe, expect, it } from 'vitest';
import { normalizeDocStyle } from './style.ts';
import { effectiveLayout } from './templates.ts';

const ownBody = { bodyFont: '楷体', bodySize: 11, lineHeight: 2, marginMm: 30 };

describe('effectiveLayout', () => {
  it.each<[string, object, object]>([
    ['pleading following the template ignores the record',
      { template: 'pleading', followTemplate: true, ...ownBody },
      { bodyFont: '仿宋', bodySize: 16, lineHeight: 1.75, marginsMm: { top: 37, right: 26, bottom: 35, left: 28 } }],
    ['pleading not following uses the record on all sides',
      { template: 'pleading', followTemplate: false, ...ownBody },
      { bodyFont: '楷体', bodySize: 11, lineHeight: 2, marginsMm: { top: 30, right: 30, bottom: 30, left: 30 } }],
    ['standard always uses the record',
      { template: 'standard', followTemplate: true, ...ownBody },
      { bodyFont: '楷体', bodySize: 11, marginsMm: { top: 30, right: 30, bottom: 30, left: 30 } }],
  ])('%s', (_name, record, expected) => {
    expect(effectiveLayout(normalizeDocStyle(record))).toMatchObject(expected);
  });

  it('keeps the template title size, indent and page elements either way', () => {
    for (const followTemplate of [true, false]) {
      expect(effectiveLayout(normalizeDocStyle({ template: 'opinion', followTemplate, ...ownBody }))).toMatchObject({
        titleSize: 16, firstLineIndent: false, cover: true, header: 'firm-title', footer: 'page', signature: 'formal',
      });
    }
  });
});
