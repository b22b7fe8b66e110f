/** A4 in points. */
export const A4_WIDTH = 595.28;
export const A4_HEIGHT = 841.89;

export function mmToPoints(mm: number): number {
  return (mm / 25.4) * 72;
}
