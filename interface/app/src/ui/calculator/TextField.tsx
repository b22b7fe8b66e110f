import { TextInput } from '@mantine/core';
import type { FieldReading } from '@tavio/legal-calc';
import type { ReactNode } from 'react';

export interface TextFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  /** Shown inside the field before the text ("¥"). */
  prefix?: string;
  /** Shown inside the field after the text ("元", "天", "%"). */
  suffix?: string;
  /** How the text reads: shown under the field ("¥ 15,000", "2019-03-05 周二") or why it is refused. */
  reading?: FieldReading;
  /** An icon button at the end of the field in place of the suffix (the calendar). */
  action?: ReactNode;
}

/** A text input with its label above and an optional prefix and suffix inside the field. */
export function TextField({ label, value, onChange, placeholder, prefix, suffix, reading, action }: TextFieldProps) {
  return (
    <TextInput
      className="calc-field"
      label={label}
      value={value}
      placeholder={placeholder}
      onChange={(event) => onChange(event.currentTarget.value)}
      description={reading?.state === 'read' && reading.shown ? reading.shown : undefined}
      inputWrapperOrder={['label', 'input', 'description', 'error']}
      error={reading?.state === 'refused' ? reading.message : undefined}
      leftSection={prefix ? <span className="calc-affix">{prefix}</span> : undefined}
      rightSection={action ?? (suffix ? <span className="calc-affix">{suffix}</span> : undefined)}
      rightSectionWidth={action ? undefined : suffix ? Math.max(32, 14 * suffix.length + 12) : undefined}
      rightSectionPointerEvents={action ? 'all' : undefined}
      autoComplete="off"
    />
  );
}
