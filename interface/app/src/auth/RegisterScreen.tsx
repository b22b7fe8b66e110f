import { Anchor, Button, PasswordInput, Stack, TextInput } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { SubmitForm } from '../frame/forms/SubmitForm';
import { useServices } from '../services';
import { AuthLayout } from './AuthLayout';
import { FormError } from './FormError';
import { passwordProblem } from './rules';
import { VerificationCodeField } from './VerificationCodeField';

export function RegisterScreen({ onLogin }: { onLogin: () => void }) {
  const { session } = useServices();
  const [email, setEmail] = useState('');
  const [verificationId, setVerificationId] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [sending, setSending] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ready = verificationId !== null && code.trim() !== '' && password !== '' && confirmation !== '' && !busy && !sending;

  const submit = async () => {
    if (verificationId === null) return;
    const problem = passwordProblem(password, confirmation);
    if (problem) {
      setError(problem);
      return;
    }
    setError(null);
    setBusy(true);
    try {
      await session.register(email, verificationId, code, password);
    } catch (failure) {
      setError(errorText(failure, '注册失败，请稍后重试'));
      setBusy(false);
    }
  };

  return (
    <AuthLayout heading="注册Tavio" line="用邮箱注册，验证码发到邮箱">
      <SubmitForm onSubmit={() => void submit()} disabled={!ready}>
        <Stack gap="md">
          <TextInput
            label="邮箱"
            placeholder="lawyer@example.com"
            type="email"
            autoComplete="email"
            value={email}
            onChange={(event) => setEmail(event.currentTarget.value)}
            disabled={verificationId !== null || busy}
            data-autofocus
          />
          <VerificationCodeField
            email={email}
            purpose="registration"
            code={code}
            onCodeChange={setCode}
            onSent={(id) => {
              setVerificationId(id);
              setError(null);
            }}
            onError={setError}
            onSendingChange={setSending}
            sentMessage="验证码已发送，请查收邮件"
            disabled={busy}
          />
          <PasswordInput
            label="密码（至少 8 位）"
            placeholder="设置登录密码"
            autoComplete="new-password"
            value={password}
            onChange={(event) => setPassword(event.currentTarget.value)}
          />
          <PasswordInput
            label="确认密码"
            placeholder="再输入一次"
            autoComplete="new-password"
            value={confirmation}
            onChange={(event) => setConfirmation(event.currentTarget.value)}
          />
          <FormError error={error} />
          <Button type="submit" fullWidth disabled={!ready}>
            {busy ? '注册中…' : '注册并登录'}
          </Button>
          <Anchor component="button" type="button" size="sm" onClick={onLogin}>
            已有账号？去登录
          </Anchor>
        </Stack>
      </SubmitForm>
    </AuthLayout>
  );
}
