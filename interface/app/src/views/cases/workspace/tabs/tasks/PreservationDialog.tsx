import { Checkbox, Select, Text, TextInput } from '@mantine/core';
import { makeDate } from '@tavio/legal-calc';
import type { JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { FormDialog } from '../../../../../ui/dialogs/FormDialog';
import { preservationPrefix, text } from '../../../../../frame/cases/snapshot';
import { preservationMeasure, readReminderDays } from '../../procedure/taskModel';

const MEASURES = ['查封', '扣押', '冻结', '其他'] as const;
const DEFAULT_DAYS = '30,15,7,3,1';

export interface PreservationDialogProps {
  opened: boolean;
  /** The deadline being renewed, or null for a new one. */
  renewing: JsonRecord | null;
  busy: boolean;
  error: string | null;
  onSubmit: (payload: JsonRecord) => void;
  onClose: () => void;
}

const validDate = (value: string): boolean => {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  return match !== null && makeDate(Number(match[1]), Number(match[2]), Number(match[3])) !== null;
};

/** "新增保全期限" / "登记续行": a manual deadline titled 【保全】 + measure, with strong reminders. */
export function PreservationDialog({ opened, renewing, busy, error, onSubmit, onClose }: PreservationDialogProps) {
  const [measure, setMeasure] = useState<string>('冻结');
  const [custom, setCustom] = useState('');
  const [dueAt, setDueAt] = useState('');
  const [remind, setRemind] = useState(DEFAULT_DAYS);
  const [note, setNote] = useState('');
  const [confirmed, setConfirmed] = useState(false);
  useEffect(() => {
    if (!opened) return;
    const old = renewing ? preservationMeasure(renewing) : '';
    const known = (MEASURES as readonly string[]).includes(old) && old !== '其他';
    setMeasure(renewing ? (known ? old : '其他') : '冻结');
    setCustom(renewing && !known ? old : '');
    setDueAt('');
    const days = Array.isArray(renewing?.['reminderOffsets']) ? (renewing['reminderOffsets'] as number[]) : [];
    setRemind(days.length > 0 ? days.join(',') : DEFAULT_DAYS);
    setNote(renewing ? `续行自 ${text(renewing['dueAt']).slice(0, 10)}` : '');
    setConfirmed(false);
  }, [opened, renewing]);
  const canSubmit = validDate(dueAt) && confirmed && (measure !== '其他' || custom.trim() !== '');
  const submit = () => {
    const name = measure === '其他' ? custom.trim() || '保全措施' : measure;
    onSubmit({
      kind: 'deadline',
      title: preservationPrefix + name,
      dueAt,
      ...(note.trim() ? { note } : {}),
      remindDaysBefore: readReminderDays(remind),
    });
  };
  return (
    <FormDialog
      opened={opened}
      onClose={onClose}
      title={renewing ? '登记续行' : '新增保全期限'}
      busy={busy}
      canSubmit={canSubmit}
      onSubmit={submit}
      error={error}
      submitLabel={renewing ? '登记续行' : '启用强提醒'}
    >
      <Select label="措施" data={[...MEASURES]} value={measure} onChange={(value) => setMeasure(value ?? '冻结')} allowDeselect={false} />
      <TextInput label="届满日" type="date" required value={dueAt} onChange={(e) => setDueAt(e.currentTarget.value)} />
      <TextInput label="提前提醒（天）" value={remind} onChange={(e) => setRemind(e.currentTarget.value)} />
      {measure === '其他' && (
        <TextInput label="措施名称" required placeholder="如 限制高消费" value={custom} onChange={(e) => setCustom(e.currentTarget.value)} />
      )}
      <TextInput
        label="来源文书 / 备注"
        placeholder="如 (2026)粤01民初123号保全裁定"
        value={note}
        onChange={(e) => setNote(e.currentTarget.value)}
      />
      <Checkbox label="我已对照原始文书确认上述届满日和措施" checked={confirmed} onChange={(e) => setConfirmed(e.currentTarget.checked)} />
      <Text size="xs" c="dimmed">
        启用后，临近届满会在案件、日程与工作台上持续提醒，直到这条期限被办理或忽略。
      </Text>
    </FormDialog>
  );
}
