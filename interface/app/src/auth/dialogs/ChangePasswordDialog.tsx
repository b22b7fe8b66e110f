import { PasswordInput } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { toast } from '../../frame/toasts/toasts';
import { useServices } from '../../services';
import { useSession } from '../../session/useSession';
import { passwordProblem } from '../rules';
import { VerificationCodeField } from '../VerificationCodeField';
import { AccountDialog } from './AccountDialog';

export interface DialogProps {
  opened: boolean;
  onClose: () => void;
}

export function ChangePasswordDialog({ opened, onClose }: DialogProps) {
  // A fresh form every time the dialog opens.
  return <ChangePasswordForm key={String(opened)} opened={opened} onClose={onClose} />;
}

function ChangePasswordForm({ opened, onClose }: DialogProps) {
  const { session } = useServices();
  const email = useSession().record.email ?? '';
  const [verificationId, setVerificationId] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [sending, setSending] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const canSubmit = verificationId !== null && code.trim() !== '' && password !== '' && confirmation !== '' && !busy && !sending;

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
      await session.changePassword(verificationId, code, password);
      toast.success('密码已修改');
      setBusy(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, '修改失败，请稍后重试'));
      setBusy(false);
    }
  };

  return (
    <AccountDialog
      opened={opened}
      onClose={onClose}
      title="修改密码"
      line={`验证码发到登录邮箱 ${email}；修改后当前设备保持登录，其他设备需重新登录。`}
      busy={busy}
      canSubmit={canSubmit}
      submitLabel="确认修改"
      busyLabel="修改中…"
      error={error}
      onSubmit={() => void submit()}
    >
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
        sentMessage="验证码已发送到登录邮箱"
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
    </AccountDialog>
  );
}
