import { Anchor, Button, Stack, Text } from '@mantine/core';
import { useState } from 'react';
import { SubmitForm } from '../ui/forms/SubmitForm';
import { toast } from '../ui/toasts/toasts';
import { useServices } from '../session/services';
import { AuthLayout } from './AuthLayout';
import { EmailField } from './EmailField';
import { FormError } from './FormError';
import { NewPasswordFields } from './NewPasswordFields';
import { useNewPasswordForm } from './useNewPasswordForm';
import { VerificationCodeField } from './VerificationCodeField';

export function ForgotScreen({ initialEmail, onLogin }: { initialEmail: string; onLogin: () => void }) {
  const { session } = useServices();
  const [email, setEmail] = useState(initialEmail);
  const form = useNewPasswordForm('重设失败，请稍后重试');

  const submit = async () => {
    const done = await form.submit((verificationId, code, password) =>
      session.resetPassword(email, verificationId, code, password),
    );
    if (!done) return;
    toast.success('密码已重设，请用新密码登录');
    onLogin();
  };

  return (
    <AuthLayout heading="重设密码" line="验证码发到注册邮箱，设置新密码后重新登录">
      <SubmitForm onSubmit={() => void submit()} disabled={!form.ready}>
        <Stack gap="md">
          <EmailField value={email} onChange={setEmail} autoComplete="email" disabled={form.codeSent || form.busy} />
          <VerificationCodeField email={email} purpose="password" sentMessage="验证码已发送，请查收邮件" {...form.codeFieldProps} />
          <NewPasswordFields {...form.passwordFieldsProps} />
          <FormError error={form.error} />
          <Button type="submit" fullWidth disabled={!form.ready}>
            {form.busy ? '重设中…' : '重设密码'}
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
