import { toast } from '../../ui/toasts/toasts';
import { useServices } from '../../session/services';
import { useSession } from '../../session/useSession';
import { NewPasswordFields } from '../NewPasswordFields';
import { useNewPasswordForm } from '../useNewPasswordForm';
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
  const form = useNewPasswordForm('修改失败，请稍后重试');

  const submit = async () => {
    const done = await form.submit((verificationId, code, password) => session.changePassword(verificationId, code, password));
    if (!done) return;
    toast.success('密码已修改');
    form.setBusy(false);
    onClose();
  };

  return (
    <AccountDialog
      opened={opened}
      onClose={onClose}
      title="修改密码"
      line={`验证码发到登录邮箱 ${email}；修改后当前设备保持登录，其他设备需重新登录。`}
      busy={form.busy}
      canSubmit={form.ready}
      submitLabel="确认修改"
      busyLabel="修改中…"
      error={form.error}
      onSubmit={() => void submit()}
    >
      <VerificationCodeField email={email} purpose="password" sentMessage="验证码已发送到登录邮箱" {...form.codeFieldProps} />
      <NewPasswordFields {...form.passwordFieldsProps} />
    </AccountDialog>
  );
}
