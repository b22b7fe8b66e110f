import { Anchor, Button, PasswordInput, Stack, Text, TextInput } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { SubmitForm } from '../frame/forms/SubmitForm';
import { toast } from '../frame/toasts/toasts';
import { useServices } from '../services';
import { AuthLayout } from './AuthLayout';
import { FormError } from './FormError';
import { passwordProblem } from './rules';
import { VerificationCodeField } from './VerificationCodeField';

export function ForgotScreen({ initialEmail, onLogin }: { initialEmail: string; onLogin: () => void }) {
  const { session } = useServices();
  const [email, setEmail] = useState(initialEmail);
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
      await session.resetPassword(email, verificationId, code, password);
      toast.success('密码已重设，请用新密码登录');
      onLogin();
    } catch (failure) {
      setError(errorText(failure, '重设失败，请稍后重试'));
      setBusy(false);
    }
  };

  return (
    <AuthLayout heading="重设密码" line="验证码发到注册邮箱，设置新密码后重新登录">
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
          />
          <VerificationCodeField
            email={email}
            purpose="password"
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
            label="新密码（至少 8 位）"
            placeholder="设置新密码"
            autoComplete="new-password"
            value={password}
            onChange={(event) => setPassword(event.currentTarget.value)}
          />
          <PasswordInput
            label="确认新密码"
            placeholder="再输入一次"
            autoComplete="new-password"
            value={confirmation}
            onChange={(event) => setConfirmation(event.currentTarget.value)}
          />
          <FormError error={error} />
          <Button type="submit" fullWidth disabled={!ready}>
            {busy ? '重设中…' : '重设密码'}
          </Button>
          <Text className="auth-footnote">重设后该账号在所有设备上都需重新登录</Text>
          <Anchor component="button" type="button" size="sm" onClick={onLogin}>
            想起来了？返回登录
          </Anchor>
        </Stack>
      </SubmitForm>
    </AuthLayout>
  );
}
