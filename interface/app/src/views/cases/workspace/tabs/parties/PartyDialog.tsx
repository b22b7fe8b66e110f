import { Select, TextInput } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { FormDialog } from '../../../../../ui/dialogs/FormDialog';
import { entityOptions, partyRoleOptions, sideOptions } from './partyCodes';
import { newPartyForm, partyFormOf, partyPayload, type PartyForm } from './partyForm';

export interface PartyDialogProps {
  /** The party being edited, or null for a new one; undefined while closed. */
  party: JsonRecord | null | undefined;
  onClose: () => void;
  onSave: (payload: JsonRecord, party: JsonRecord | null) => Promise<void>;
}

/** "新增当事人" / "编辑当事人". The dictation button of its title comes with voice input. */
export function PartyDialog({ party, onClose, onSave }: PartyDialogProps) {
  const opened = party !== undefined;
  const [form, setForm] = useState<PartyForm>(newPartyForm);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!opened) return;
    setForm(party ? partyFormOf(party) : newPartyForm);
    setError(null);
  }, [opened, party]);

  const set = (changes: Partial<PartyForm>) => setForm((f) => ({ ...f, ...changes }));
  const submit = async () => {
    setSaving(true);
    setError(null);
    try {
      await onSave(partyPayload(form), party ?? null);
      onClose();
    } catch (err) {
      setError(errorText(err, party ? '保存失败' : '新增失败'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <FormDialog
      opened={opened}
      onClose={onClose}
      title={party ? '编辑当事人' : '新增当事人'}
      busy={saving}
      canSubmit={form.name.trim() !== ''}
      error={error}
      onSubmit={() => void submit()}
    >
      <TextInput label="姓名 / 名称" required placeholder="如：张三 / 某某有限公司" value={form.name} onChange={(e) => set({ name: e.currentTarget.value })} data-autofocus />
      <Select label="诉讼地位" data={partyRoleOptions} value={form.role} allowDeselect={false} onChange={(role) => role && set({ role })} />
      <Select label="立场" data={sideOptions} value={form.side} allowDeselect={false} onChange={(side) => side && set({ side })} />
      <Select label="主体类型" data={entityOptions} value={form.entityType} allowDeselect={false} onChange={(entityType) => entityType && set({ entityType })} />
      <TextInput label="送达地址" placeholder="可留空" value={form.address} onChange={(e) => set({ address: e.currentTarget.value })} />
      <TextInput label="联系电话" placeholder="可留空" value={form.phone} onChange={(e) => set({ phone: e.currentTarget.value })} />
    </FormDialog>
  );
}
