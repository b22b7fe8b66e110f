import { createTheme, type CSSVariablesResolver, type MantineColorsTuple, type MantineThemeOverride } from '@mantine/core';

// The brand ramp: 16 steps from step 10 (darkest) to step 160 (lightest),
// pinned at three colours and interpolated in between.
const anchors: Array<[number, [number, number, number]]> = [
  [10, [0x0a, 0x16, 0x2f]],
  [80, [0x2e, 0x5f, 0xbf]],
  [160, [0xf0, 0xf3, 0xf9]],
];

function hex(channels: number[]): string {
  return `#${channels.map((c) => Math.round(c).toString(16).padStart(2, '0')).join('')}`.toUpperCase();
}

export function brandStep(step: number): string {
  for (let i = 0; i + 1 < anchors.length; i += 1) {
    const [fromStep, from] = anchors[i]!;
    const [toStep, to] = anchors[i + 1]!;
    if (step >= fromStep && step <= toStep) {
      const t = (step - fromStep) / (toStep - fromStep);
      return hex(from.map((c, k) => c + (to[k]! - c) * t));
    }
  }
  throw new Error(`brand step out of range: ${step}`);
}

export const brandSteps = Array.from({ length: 16 }, (_, i) => (i + 1) * 10);

// Mantine wants ten shades from light to dark; index 7 is step 80, the brand colour itself.
const brand = [150, 140, 130, 120, 110, 100, 90, 80, 60, 40].map(brandStep) as unknown as MantineColorsTuple;

export const fontFamily = '"Manrope Variable", "PingFang SC", "Noto Sans SC", "Microsoft YaHei", sans-serif';

const baseTheme: MantineThemeOverride = {
  primaryColor: 'brand',
  primaryShade: { light: 7, dark: 7 },
  colors: { brand },
  fontFamily,
  headings: {
    fontFamily,
    sizes: {
      h1: { fontSize: '26px', lineHeight: '34px' },
      h2: { fontSize: '22px', lineHeight: '30px' },
      h3: { fontSize: '18px', lineHeight: '26px' },
      h4: { fontSize: '16px', lineHeight: '24px' },
      h5: { fontSize: '14px', lineHeight: '22px' },
      h6: { fontSize: '13px', lineHeight: '20px' },
    },
  },
  fontSizes: { xs: '12px', sm: '13px', md: '14px', lg: '16px', xl: '18px' },
  lineHeights: { xs: '18px', sm: '20px', md: '22px', lg: '24px', xl: '28px' },
  defaultRadius: 'md',
  cursorType: 'pointer',
};

/** Multiplies a size given in pixels by the scale (two decimals); other sizes stay as they are. */
export function scalePixels(value: string, scale: number): string {
  const match = /^(-?\d+(?:\.\d+)?)px$/.exec(value.trim());
  if (!match || scale === 1) return value;
  return `${Math.round(Number(match[1]) * scale * 100) / 100}px`;
}

function scaleRecord<T extends Record<string, string | undefined>>(record: T | undefined, scale: number): T | undefined {
  if (!record) return record;
  return Object.fromEntries(
    Object.entries(record).map(([key, value]) => [key, value === undefined ? value : scalePixels(value, scale)]),
  ) as T;
}

export function buildTheme(scale: number): MantineThemeOverride {
  const sizes = baseTheme.headings?.sizes ?? {};
  return createTheme({
    ...baseTheme,
    fontSizes: scaleRecord(baseTheme.fontSizes as Record<string, string>, scale),
    lineHeights: scaleRecord(baseTheme.lineHeights as Record<string, string>, scale),
    headings: {
      ...baseTheme.headings,
      sizes: Object.fromEntries(
        Object.entries(sizes).map(([h, size]) => [h, scaleRecord(size as Record<string, string>, scale)]),
      ),
    },
  });
}

/** Brand foreground colours: step 80 on light pages, steps 110 and 120 on dark ones. */
export const cssVariablesResolver: CSSVariablesResolver = () => ({
  variables: Object.fromEntries(brandSteps.map((step) => [`--tavio-brand-${step}`, brandStep(step)])),
  light: {
    '--tavio-brand-fg': brandStep(80),
    '--tavio-brand-fg-strong': brandStep(60),
  },
  dark: {
    '--tavio-brand-fg': brandStep(110),
    '--tavio-brand-fg-strong': brandStep(120),
    '--mantine-primary-color-light-color': brandStep(110),
    '--mantine-color-anchor': brandStep(120),
  },
});
