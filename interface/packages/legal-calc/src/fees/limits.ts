/** The fee and interest tools refuse amounts above one trillion yuan. */
export const MAX_AMOUNT = 1e12;
