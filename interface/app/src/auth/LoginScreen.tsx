import { Anchor, Button, Group, PasswordInput, Stack } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { SubmitForm } from '../ui/forms/SubmitForm';
import { useServices } from '../session/services';
import { AuthLayout } from './AuthLayout';
import { EmailField } from './EmailField';
import { FormError } from './FormError';
import { LegalFootnote } from './LegalLinks';
import { isEmailAddress } from './rules';

export interface LoginScreenProps {
  email: string;
  onEmailChange: (email: string) => void;
  onRegister: () => void;
  onForgot: () => void;
}

export function LoginScreen({ email, onEmailChange, onRegister, onForgot }: LoginScreenProps) {
  const { session } = useServices();
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ready = email.trim() !== '' && password !== '' && !busy;

  const submit = async () => {
    if (!isEmailAddress(email)) {
      setError('请输入正确的邮箱地址');
      return;
    }
    setError(null);
    setBusy(true);
    try {
      await session.signIn(email, password);
    } catch (failure) {
      setError(errorText(failure, '登录失败，请稍后重试'));
      setBusy(false);
    }
  };

  return (
    <AuthLayout heading="Tavio" line="律师的 AI 工作台">
      <SubmitForm onSubmit={() => void submit()} disabled={!ready}>
        <Stack gap="md">
          <EmailField value={email} onChange={onEmailChange} autoComplete="username" autoFocus />
          <PasswordInput
            label="密码"
            placeholder="请输入密码"
            autoComplete="current-password"
            value={password}
            onChange={(event) => setPassword(event.currentTarget.value)}
          />
          <FormError error={error} />
          <Button type="submit" fullWidth disabled={!ready}>
            {busy ? '登录中…' : '登录'}
          </Button>
          <Group justify="space-between">
            <Anchor component="button" type="button" size="sm" onClick={onRegister}>
              没有账号？邮箱注册
            </Anchor>
            <Anchor component="button" type="button" size="sm" onClick={onForgot}>
              忘记密码？
            </Anchor>
          </Group>
          <LegalFootnote />
        </Stack>
      </SubmitForm>
    </AuthLayout>
  );
}
