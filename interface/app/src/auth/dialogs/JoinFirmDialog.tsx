import { TextInput } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { toast } from '../../ui/toasts/toasts';
import { useServices } from '../../session/services';
import { AccountDialog } from './AccountDialog';
import type { DialogProps } from './ChangePasswordDialog';

const roleLabels: Record<string, string> = { owner: '所有者', admin: '管理员', member: '成员' };

export function JoinFirmDialog({ opened, onClose }: DialogProps) {
  return <JoinFirmForm key={String(opened)} opened={opened} onClose={onClose} />;
}

function JoinFirmForm({ opened, onClose }: DialogProps) {
  const { session } = useServices();
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    setError(null);
    setBusy(true);
    try {
      const role = await session.joinTenant(code);
      toast.success(`已加入律所 · 角色 ${roleLabels[role] ?? role}`);
      setBusy(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, '加入失败，请检查邀请码'));
      setBusy(false);
    }
  };

  return (
    <AccountDialog
      opened={opened}
      onClose={onClose}
      title="加入律所"
      line="律所管理员在后台邀请你的邮箱后，邮件里会附带邀请码；加入后你仍停留在当前的团队或律所，需要时在账号菜单里切换。"
      busy={busy}
      canSubmit={code.trim() !== '' && !busy}
      submitLabel="加入律所"
      busyLabel="加入中…"
      error={error}
      onSubmit={() => void submit()}
    >
      <TextInput
        label="邀请码"
        placeholder="粘贴邀请邮件里的邀请码"
        value={code}
        onChange={(event) => setCode(event.currentTarget.value)}
        disabled={busy}
        data-autofocus
      />
    </AccountDialog>
  );
}
