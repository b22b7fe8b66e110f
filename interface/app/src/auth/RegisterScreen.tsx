import { Anchor, Button, Stack } from '@mantine/core';
import { useState } from 'react';
import { SubmitForm } from '../ui/forms/SubmitForm';
import { useServices } from '../session/services';
import { AuthLayout } from './AuthLayout';
import { EmailField } from './EmailField';
import { FormError } from './FormError';
import { NewPasswordFields } from './NewPasswordFields';
import { useNewPasswordForm } from './useNewPasswordForm';
import { VerificationCodeField } from './VerificationCodeField';

export function RegisterScreen({ onLogin }: { onLogin: () => void }) {
  const { session } = useServices();
  const [email, setEmail] = useState('');
  const form = useNewPasswordForm('注册失败，请稍后重试');

  const submit = async () => {
    await form.submit((verificationId, code, password) => session.register(email, verificationId, code, password));
  };

  return (
    <AuthLayout heading="注册Tavio" line="用邮箱注册，验证码发到邮箱">
      <SubmitForm onSubmit={() => void submit()} disabled={!form.ready}>
        <Stack gap="md">
          <EmailField value={email} onChange={setEmail} autoComplete="email" disabled={form.codeSent || form.busy} autoFocus />
          <VerificationCodeField email={email} purpose="registration" sentMessage="验证码已发送，请查收邮件" {...form.codeFieldProps} />
          <NewPasswordFields wording="registration" {...form.passwordFieldsProps} />
          <FormError error={form.error} />
          <Button type="submit" fullWidth disabled={!form.ready}>
            {form.busy ? '注册中…' : '注册并登录'}
          </Button>
          <Anchor component="button" type="button" size="sm" onClick={onLogin}>
            已有账号？去登录
          </Anchor>
        </Stack>
      </SubmitForm>
    </AuthLayout>
  );
}
