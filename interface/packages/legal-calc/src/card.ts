/** One secondary result under the main value. */
export interface ResultRow {
  readonly label: string;
  readonly value: string;
}

/** What every local or server calculator shows after each change. */
export interface ResultCard {
  /** What is computed ("案件受理费"). */
  readonly label: string;
  /** The formatted amount or date; null while the input is incomplete or invalid. */
  readonly value: string | null;
  readonly prefix?: string;
  readonly suffix?: string;
  /** A short flag such as "减半交纳". */
  readonly chip?: string;
  /** The formula in words when there is a value, otherwise what to fill in or what is wrong. */
  readonly hint: string;
  readonly rows: readonly ResultRow[];
  /** The legal basis shown in the "计算依据" panel. */
  readonly note: string;
}

/** A card without a value: the hint says what is missing. */
export const waitingCard = (label: string, hint: string, note: string): ResultCard => ({
  label,
  value: null,
  hint,
  rows: [],
  note,
});
