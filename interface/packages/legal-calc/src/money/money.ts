// Money kept apart by unit: yuan amounts may carry fractions (interest before display),
// fen amounts are whole cents. The brands stop a fen figure from being shown as yuan.
export type Yuan = number & { readonly __unit: 'yuan' };
export type Fen = number & { readonly __unit: 'fen' };

export const yuan = (value: number): Yuan => value as Yuan;

/**
 * Rounds half upward to `decimals` places. Binary floating point stores 1.005 as
 * 1.00499999…, so the scaled value is first cut back to 15 significant digits,
 * which removes that noise without touching real digits.
 */
export function roundHalfUp(value: number, decimals = 0): number {
  const scale = 10 ** decimals;
  const scaled = Number((value * scale).toPrecision(15));
  return Math.floor(scaled + 0.5) / scale;
}

/** Yuan to whole fen, halves upward. */
export const toFen = (amount: number): Fen => roundHalfUp(amount * 100) as Fen;

export const fenToYuan = (amount: Fen): Yuan => (amount / 100) as Yuan;

export const sumFen = (...parts: Fen[]): Fen => parts.reduce((total, part) => total + part, 0) as Fen;

export const timesFen = (amount: Fen, whole: number): Fen => (amount * whole) as Fen;

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

/** Two decimals, a trailing ".00" dropped, "," between thousands: 1234.5 → "1,234.50". */
export function formatFen(amount: Fen): string {
  const negative = amount < 0;
  const cents = Math.abs(amount);
  const whole = Math.floor(cents / 100);
  const rest = cents - whole * 100;
  const text = groupThousands(String(whole)) + (rest === 0 ? '' : '.' + String(rest).padStart(2, '0'));
  return negative ? '-' + text : text;
}

/** A yuan amount shown to the cent. */
export const formatYuan = (amount: Yuan | number): string => formatFen(toFen(amount));

/** The inline form "¥ 1,234.50". */
export const yuanText = (amount: Yuan | number): string => '¥ ' + formatYuan(amount);

export const fenText = (amount: Fen): string => '¥ ' + formatFen(amount);

/** Plain counts (months, days, hours) without trailing zeros: 6.5 → "6.5", 11 → "11". */
export function formatCount(value: number, maxDecimals = 2): string {
  return String(roundHalfUp(value, maxDecimals));
}
