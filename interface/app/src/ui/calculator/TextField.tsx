import { TextInput } from '@mantine/core';

export interface TextFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  /** Shown inside the field before the text ("¥"). */
  prefix?: string;
  /** Shown inside the field after the text ("元", "天", "%"). */
  suffix?: string;
}

/** A text input with its label above and an optional prefix and suffix inside the field. */
export function TextField({ label, value, onChange, placeholder, prefix, suffix }: TextFieldProps) {
  return (
    <TextInput
      className="calc-field"
      label={label}
      value={value}
      placeholder={placeholder}
      onChange={(event) => onChange(event.currentTarget.value)}
      leftSection={prefix ? <span className="calc-affix">{prefix}</span> : undefined}
      rightSection={suffix ? <span className="calc-affix">{suffix}</span> : undefined}
      rightSectionWidth={suffix ? Math.max(32, 14 * suffix.length + 12) : undefined}
      autoComplete="off"
    />
  );
}
