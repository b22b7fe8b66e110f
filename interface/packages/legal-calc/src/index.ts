// Result card
export { type ResultCard, type ResultRow } from './card.ts';

// Money
export {
  fenText,
  formatCount,
  formatFen,
  formatYuan,
  roundHalfUp,
  toFen,
  yuanText,
  type Fen,
  type Yuan,
} from './money/money.ts';

// Calendar dates and periods
export {
  compareDates,
  daysInMonth,
  makeDate,
  sameDate,
  todayLocal,
  type CalendarDate,
} from './dates/calendar-date.ts';
export { addDays, addMonths, daysBetween, isWeekend, weekdayOf } from './dates/arithmetic.ts';
export { formatDate, weekdayLabel } from './dates/format.ts';
export {
  LIMITATION_PERIODS,
  PERIOD_GROUPS,
  STATUTORY_PERIODS,
  type LimitationPeriod,
  type PeriodGroup,
  type StatutoryPeriod,
} from './dates/periods.ts';
export {
  deferOverRestDays,
  deferralReason,
  periodEnd,
  statutoryDue,
  type PeriodLength,
  type RestDayRule,
  type RestRun,
  type StatutoryDue,
} from './dates/statutory-due.ts';
export { coveredHolidayYears, dayStatus, holidayTable, holidayYearCovered, type DayStatus } from './dates/holidays.ts';

// Readers for typed and spoken input
export { parseAmountInput, parseNumberInput } from './readers/amount.ts';
export { parseChineseNumber, parseQuantity } from './readers/chinese-number.ts';
export { parseDateInput } from './readers/date-input.ts';
export { readField, UNREADABLE_TEXTS, type FieldInput, type FieldReading } from './readers/field-reading.ts';
export { findDateMention, type DateMention } from './readers/date-mention.ts';

// Fees and interest
export { acceptanceFee, executionFee, halvedFee, preservationFee } from './fees/court-fees.ts';
export { simpleInterest } from './fees/interest.ts';
export { computeFeeCard, feeTool, PROCEDURE_TYPES, type FeeInputs } from './fees/fee-tool.ts';
export {
  chosenRatePreset,
  computeInterestCard,
  DELAYED_PERFORMANCE_CALCULATOR,
  INTEREST_TYPES,
  interestTool,
  RATE_PRESETS,
  type InterestInputs,
  type RatePreset,
} from './fees/interest-tool.ts';

// Deadlines and limitation
export { computePeriodCard, readCustomDays, type PeriodInputs } from './deadline/period-card.ts';
export { computeLimitationCard, type LimitationInputs } from './deadline/limitation-card.ts';
export { remainingDaysLine } from './deadline/remaining.ts';
export { DEADLINE_TABS, deadlineTool } from './deadline/deadline-tool.ts';

// Labour disputes
export { serviceLength, severanceFactor, type ServiceLength } from './labour/service-length.ts';
export { computeSeveranceCard, SEVERANCE_MODES, type SeveranceInputs } from './labour/severance.ts';
export { computeOvertimeCard, type OvertimeInputs } from './labour/overtime.ts';
export { computeDoubleWageCard, doubleWageMonths, type DoubleWageInputs } from './labour/double-wage.ts';
export { computeAnnualLeaveCard, statutoryLeaveDays, type AnnualLeaveInputs } from './labour/annual-leave.ts';
export { computeNonCompeteCard, type NonCompeteInputs } from './labour/non-compete.ts';
export { computeDisabilityCard, DISABILITY_GRADES, type DisabilityInputs } from './labour/disability.ts';
export { LABOUR_ITEMS, labourTool, type LabourItem, type LabourItemKey } from './labour/labour-tool.ts';

// Tool framework
export {
  setValue,
  valueOf,
  type ChipsField,
  type Field,
  type FormValues,
  type InputField,
  type LocalTool,
  type ToolId,
  type ToolPointer,
  type ToolTabs,
  type ToolView,
} from './tools/form.ts';
export {
  DEFAULT_DRAWER_TOOL,
  findLocalTool,
  LOCAL_TOOLS,
  TOOL_CATEGORIES,
  toolPaletteEntries,
  TOOLS_DIRECTORY_TEXTS,
} from './tools/registry.ts';
export { chipIndexAfterKey, resolveToolKey, type ToolSelection } from './tools/selection.ts';

// Server calculators
export {
  buildServerForm,
  scalarInputKind,
  type GroupField,
  type ListField,
  type ScalarField,
  type ScalarKind,
  type ServerField,
  type Variant,
  type VariantField,
} from './server/schema-form.ts';
export {
  defaultScalarValues,
  initialServerValues,
  type GroupValue,
  type ListValue,
  type ScalarValue,
  type ScalarValues,
  type ServerFieldValue,
  type ServerFormValues,
  type VariantValue,
} from './server/form-values.ts';
export { collectServerInputs, type CollectedInputs } from './server/collect-inputs.ts';
export {
  readServerCatalogue,
  readServerRunResult,
  serverResultCard,
  serverToolKey,
  type ServerBreakdownLine,
  type ServerCalculator,
  type ServerRunResult,
} from './server/server-card.ts';
