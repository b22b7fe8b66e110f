import { PasswordInput } from '@mantine/core';

const wordings = {
  /** Setting a password on an account that already has one. */
  replacement: { password: '新密码（至少 8 位）', placeholder: '设置新密码', confirmation: '确认新密码' },
  /** The first password of a new account. */
  registration: { password: '密码（至少 8 位）', placeholder: '设置登录密码', confirmation: '确认密码' },
};

export interface NewPasswordFieldsProps {
  password: string;
  confirmation: string;
  onPasswordChange: (password: string) => void;
  onConfirmationChange: (confirmation: string) => void;
  wording?: keyof typeof wordings;
}

/** A new password and its confirmation; the form checks them with passwordProblem. */
export function NewPasswordFields({ wording = 'replacement', ...props }: NewPasswordFieldsProps) {
  const texts = wordings[wording];
  return (
    <>
      <PasswordInput
        label={texts.password}
        placeholder={texts.placeholder}
        autoComplete="new-password"
        value={props.password}
        onChange={(event) => props.onPasswordChange(event.currentTarget.value)}
      />
      <PasswordInput
        label={texts.confirmation}
        placeholder="再输入一次"
        autoComplete="new-password"
        value={props.confirmation}
        onChange={(event) => props.onConfirmationChange(event.currentTarget.value)}
      />
    </>
  );
}
