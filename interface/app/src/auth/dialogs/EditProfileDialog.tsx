import { TextInput } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { toast } from '../../ui/toasts/toasts';
import { useServices } from '../../session/services';
import type { UserProfile } from '../../session/types';
import { useSession } from '../../session/useSession';
import { AccountDialog } from './AccountDialog';
import type { DialogProps } from './ChangePasswordDialog';
import { profileChanges, profileFields, profileTooLong, profileValueLimit } from './profileChanges';

export function EditProfileDialog({ opened, onClose }: DialogProps) {
  const user = useSession().user;
  // A fresh form every time the dialog opens, filled from the profile as soon as it is known.
  return <EditProfileForm key={`${opened}-${user !== null}`} opened={opened} initial={user?.profile ?? {}} onClose={onClose} />;
}

function EditProfileForm({ opened, onClose, initial }: DialogProps & { initial: UserProfile }) {
  const { session } = useServices();
  const [values, setValues] = useState<UserProfile>(initial);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const changes = profileChanges(initial, values);
  const canSubmit = Object.keys(changes).length > 0 && !busy && !profileTooLong(values);

  const submit = async () => {
    setError(null);
    setBusy(true);
    try {
      await session.updateProfile(changes);
      toast.success('资料已保存');
      setBusy(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, '保存失败'));
      setBusy(false);
    }
  };

  return (
    <AccountDialog
      opened={opened}
      onClose={onClose}
      title="编辑个人资料"
      line="留空的项不会修改；姓名会用于工作台问候与文书署名。"
      busy={busy}
      canSubmit={canSubmit}
      submitLabel="保存"
      busyLabel="保存中…"
      error={error}
      onSubmit={() => void submit()}
    >
      {profileFields.map((field) => {
        const value = values[field.member] ?? '';
        const tooLong = Array.from(value.trim()).length > profileValueLimit;
        return (
          <TextInput
            key={field.member}
            label={field.label}
            placeholder={field.placeholder}
            value={value}
            onChange={(event) => {
              const next = event.currentTarget.value;
              setValues((v) => ({ ...v, [field.member]: next }));
            }}
            error={tooLong ? `最多 ${profileValueLimit} 个字` : undefined}
            disabled={busy}
          />
        );
      })}
    </AccountDialog>
  );
}
