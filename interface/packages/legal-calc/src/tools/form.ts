import type { ResultCard } from '../card.ts';
import type { CalendarDate } from '../dates/calendar-date.ts';

/** Every input of a local tool as typed text (chips hold the chosen option's label). */
export type FormValues = Readonly<Record<string, string>>;

/** A text input with its label above and optional prefix and suffix inside the field. */
export interface InputField {
  readonly type: 'input';
  readonly key: string;
  readonly label: string;
  /** How the text is read: a money amount, a plain number or a date. */
  readonly input: 'amount' | 'number' | 'date';
  readonly placeholder: string;
  readonly prefix?: string;
  readonly suffix?: string;
  /** Shown side by side with the neighbouring half-width field. */
  readonly half?: boolean;
}

/** A radio group of preset chips; `chosen` is null when no chip is marked. */
export interface ChipsField {
  readonly type: 'chips';
  readonly key: string;
  readonly label: string;
  readonly options: readonly string[];
  readonly chosen: string | null;
}

export type Field = InputField | ChipsField;

/** Tabs that switch a tool between sub-tools. */
export interface ToolTabs {
  readonly key: string;
  readonly label: string;
  readonly options: readonly string[];
  readonly chosen: string;
}

/** Work a tool leaves to one of the service's calculators, with a button that opens it. */
export interface ToolPointer {
  readonly label: string;
  /** The id of the service's calculator. */
  readonly serverCalculator: string;
}

/** Everything a view renders for a tool at one moment. */
export interface ToolView {
  readonly tabs?: ToolTabs;
  /** The current section's name, shown above the input card. */
  readonly kicker: string;
  readonly fields: readonly Field[];
  readonly card: ResultCard;
  readonly pointer?: ToolPointer;
}

export type ToolId = 'fee' | 'interest' | 'deadline' | 'labor';

export interface LocalTool {
  readonly id: ToolId;
  readonly name: string;
  readonly description: string;
  readonly category: string;
  initialValues(): FormValues;
  /** Fields and result for the values; computes on every call and never throws. */
  view(values: FormValues, today: CalendarDate): ToolView;
  /** The values after the user typed into a field or picked a chip or tab. */
  change(values: FormValues, key: string, value: string): FormValues;
}

export const setValue = (values: FormValues, key: string, value: string): FormValues => ({ ...values, [key]: value });

export const valueOf = (values: FormValues, key: string): string => values[key] ?? '';
