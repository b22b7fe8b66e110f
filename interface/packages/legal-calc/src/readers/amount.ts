const DECIMAL = /^(?:\d+(?:\.\d*)?|\.\d+)$/;

/**
 * Reads a money field: commas and white space are ignored and a trailing "万" multiplies
 * by 10,000 ("50万" = 500,000). Negative, non-numeric or Chinese-numeral input gives null.
 */
export function parseAmountInput(text: string): number | null {
  let rest = text.trim().replace(/[,，\s]/g, '');
  if (rest === '') return null;
  let exponent = '';
  if (rest.endsWith('万')) {
    rest = rest.slice(0, -1);
    exponent = 'e4';
  }
  if (!DECIMAL.test(rest)) return null;
  // Scaling through the exponent keeps "1.1万" at exactly 11,000.
  const value = Number(rest + exponent);
  return Number.isFinite(value) ? value : null;
}

/** Reads a plain number field (hours, days, years, months): a finite number ≥ 0, empty → null. */
export function parseNumberInput(text: string): number | null {
  const rest = text.trim();
  if (!DECIMAL.test(rest)) return null;
  const value = Number(rest);
  return Number.isFinite(value) ? value : null;
}
