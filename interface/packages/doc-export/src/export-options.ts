export interface ExportOptions {
  /** The export day (date, document number); today when not given. */
  date?: Date;
}
