/** Monthly paid days used to turn a monthly wage into a daily or hourly one. */
export const MONTHLY_PAY_DAYS = 21.75;
export const HOURS_PER_DAY = 8;
