// Money as the ledger and the work records show it. The service answers yuan as JSON numbers
// with at most two decimals and reads amounts sent as decimal text, so an amount typed by the
// lawyer goes out exactly as typed and every sum shown is kept in whole fen.

/** Whole fen of a yuan amount from the service (a number or decimal text); null when unreadable. */
export function fenOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? Math.round(value * 100) : null;
  if (typeof value === 'string') return fenOfText(value);
  return null;
}

/** Whole fen of a typed amount ("5000", "1,234.5"); null unless a non-negative number with at most two decimals. */
export function fenOfText(typed: string): number | null {
  const match = /^(\d+)(?:\.(\d{1,2}))?$/.exec(typed.trim().replace(/,/g, ''));
  if (!match) return null;
  const whole = Number(match[1]);
  const cents = Number((match[2] ?? '').padEnd(2, '0'));
  const fen = whole * 100 + cents;
  return Number.isSafeInteger(fen) ? fen : null;
}

/** The decimal text of whole fen, as the service reads amounts: 123456 → "1234.56", 500 → "5". */
export function yuanTextOfFen(fen: number): string {
  const sign = fen < 0 ? '-' : '';
  const abs = Math.abs(fen);
  const whole = Math.floor(abs / 100);
  const cents = abs % 100;
  return sign + String(whole) + (cents ? `.${String(cents).padStart(2, '0')}` : '');
}

/** "1,234.50": thousands separators and exactly two decimals. */
export function amountText(fen: number | null): string {
  const value = fen ?? 0;
  const sign = value < 0 ? '-' : '';
  const abs = Math.abs(value);
  const whole = String(Math.floor(abs / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return `${sign}${whole}.${String(abs % 100).padStart(2, '0')}`;
}

/** "¥ 1,234.50" of a yuan amount from the service. */
export function moneyText(value: unknown): string {
  return `¥ ${amountText(fenOf(value))}`;
}

/** Sums yuan amounts from the service in whole fen. */
export function sumFen(...values: unknown[]): number {
  return values.reduce<number>((sum, value) => sum + (fenOf(value) ?? 0), 0);
}

/** "0 分钟", "45 分钟", "2 小时", "1 小时 30 分". */
export function durationText(minutes: unknown): string {
  const total = typeof minutes === 'number' && Number.isFinite(minutes) ? Math.round(minutes) : 0;
  if (total <= 0) return '0 分钟';
  if (total < 60) return `${total} 分钟`;
  const hours = Math.floor(total / 60);
  const rest = total % 60;
  return rest === 0 ? `${hours} 小时` : `${hours} 小时 ${rest} 分`;
}
