import { Checkbox, Select, TextInput } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { FormDialog } from '../../../../../ui/dialogs/FormDialog';
import { newRecordForm, recordFormOf, recordKindOptions, recordPayload, recordSavable, type RecordForm } from './recordForm';

export interface RecordDialogProps {
  /** The record being edited, null for a new one, undefined while closed. */
  record: JsonRecord | null | undefined;
  onClose: () => void;
  onSave: (payload: JsonRecord, record: JsonRecord | null) => Promise<void>;
}

/** "新增记录" / "编辑记录". The dictation button of its title comes with voice input. */
export function RecordDialog({ record, onClose, onSave }: RecordDialogProps) {
  const opened = record !== undefined;
  const [form, setForm] = useState<RecordForm>(() => newRecordForm());
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!opened) return;
    setForm(record ? recordFormOf(record) : newRecordForm());
    setError(null);
  }, [opened, record]);

  const set = (changes: Partial<RecordForm>) => setForm((f) => ({ ...f, ...changes }));
  const workLog = form.kind === 'work_log';
  const submit = async () => {
    setSaving(true);
    setError(null);
    try {
      await onSave(recordPayload(form), record ?? null);
      onClose();
    } catch (err) {
      setError(errorText(err, record ? '保存失败' : '新增失败'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <FormDialog
      opened={opened}
      onClose={onClose}
      title={record ? '编辑记录' : '新增记录'}
      busy={saving}
      canSubmit={recordSavable(form)}
      error={error}
      onSubmit={() => void submit()}
    >
      <Select label="类型" aria-label="记录类型" data={recordKindOptions} value={form.kind} allowDeselect={false} onChange={(kind) => kind && set({ kind })} />
      <TextInput label="日期" aria-label="发生日期" type="date" required value={form.date} onChange={(e) => set({ date: e.currentTarget.value })} />
      {workLog ? (
        <TextInput label="时长（分钟）" required inputMode="numeric" placeholder="如 90" value={form.minutes} onChange={(e) => set({ minutes: e.currentTarget.value })} />
      ) : (
        <TextInput label="金额（元）" required inputMode="decimal" placeholder="如 5000" value={form.amount} onChange={(e) => set({ amount: e.currentTarget.value })} />
      )}
      <TextInput
        label="说明"
        required
        placeholder={workLog ? '如：阅卷并整理证据清单' : '如：第一期代理费'}
        value={form.description}
        onChange={(e) => set({ description: e.currentTarget.value })}
      />
      <Checkbox label="计费" checked={form.billable} onChange={(e) => set({ billable: e.currentTarget.checked })} />
    </FormDialog>
  );
}
