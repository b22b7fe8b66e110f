import { describe, expect, it } from 'vitest';
import { brandStep, buildTheme, scalePixels } from './theme';

describe('theme', () => {
  it('pins the brand ramp at steps 10, 80 and 160', () => {
    expect([brandStep(10), brandStep(80), brandStep(160)]).toEqual(['#0A162F', '#2E5FBF', '#F0F3F9']);
    expect(() => brandStep(170)).toThrow();
  });

  it.each([
    ['14px', 0.9, '12.6px'],
    ['13px', 1.12, '14.56px'],
    ['22px', 1, '22px'],
    ['1.55', 1.12, '1.55'],
    ['1rem', 0.9, '1rem'],
  ])('scales %s by %d to %s', (value, scale, expected) => {
    expect(scalePixels(value, scale)).toBe(expected);
  });

  it('applies the scale to font sizes, line heights and headings', () => {
    const theme = buildTheme(1.12);
    expect(theme.fontSizes?.md).toBe('15.68px');
    expect(theme.lineHeights?.md).toBe('24.64px');
    expect(theme.headings?.sizes?.h1).toEqual({ fontSize: '29.12px', lineHeight: '38.08px' });
  });
});
