import { TextInput } from '@mantine/core';

export interface EmailFieldProps {
  value: string;
  onChange: (email: string) => void;
  /** "username" on the login screen, so saved logins are offered; "email" where an address is entered anew. */
  autoComplete: 'email' | 'username';
  disabled?: boolean;
  autoFocus?: boolean;
}

/** The e-mail field at the head of the sign-in screens. */
export function EmailField({ value, onChange, autoComplete, disabled, autoFocus = false }: EmailFieldProps) {
  return (
    <TextInput
      label="邮箱"
      placeholder="lawyer@example.com"
      type="email"
      autoComplete={autoComplete}
      value={value}
      onChange={(event) => onChange(event.currentTarget.value)}
      disabled={disabled}
      data-autofocus={autoFocus || undefined}
    />
  );
}
