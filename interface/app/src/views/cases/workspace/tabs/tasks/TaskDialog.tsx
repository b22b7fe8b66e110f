import { SegmentedControl, Stack, Text, TextInput, Textarea } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { FormDialog } from '../../../../../ui/dialogs/FormDialog';
import { text } from '../../../../../frame/cases/snapshot';
import { readReminderDays } from '../../procedure/taskModel';

export interface TaskDialogProps {
  /** The task edited, null for a new one; the dialog is closed while undefined. */
  task: JsonRecord | null | undefined;
  busy: boolean;
  error: string | null;
  onSubmit: (payload: JsonRecord) => void;
  onClose: () => void;
}

/** "新建任务" / "编辑任务": title, kind, due date, reminder days and note. */
export function TaskDialog({ task, busy, error, onSubmit, onClose }: TaskDialogProps) {
  const [title, setTitle] = useState('');
  const [kind, setKind] = useState('checklist');
  const [dueAt, setDueAt] = useState('');
  const [remind, setRemind] = useState('');
  const [note, setNote] = useState('');
  useEffect(() => {
    if (task === undefined) return;
    setTitle(text(task?.['title']));
    setKind(task?.['kind'] === 'deadline' ? 'deadline' : 'checklist');
    setDueAt(text(task?.['dueAt']).slice(0, 10));
    setRemind(Array.isArray(task?.['reminderOffsets']) ? (task['reminderOffsets'] as number[]).join(',') : '');
    setNote(text(task?.['note']));
  }, [task]);
  const canSubmit = title.trim() !== '' && (kind !== 'deadline' || dueAt !== '');
  const submit = () => {
    const days = readReminderDays(remind);
    onSubmit({
      kind,
      title: title.trim(),
      ...(dueAt ? { dueAt } : {}),
      ...(note.trim() ? { note } : {}),
      ...(days.length > 0 ? { remindDaysBefore: days } : {}),
    });
  };
  return (
    <FormDialog opened={task !== undefined} onClose={onClose} title={task ? '编辑任务' : '新建任务'} busy={busy} canSubmit={canSubmit} onSubmit={submit} error={error}>
      <TextInput label="标题" required placeholder="如：向法院提交补充证据" value={title} onChange={(e) => setTitle(e.currentTarget.value)} />
      <Stack gap={4}>
        <Text size="sm" fw={500}>
          类型
        </Text>
        <SegmentedControl
          aria-label="任务类型"
          value={kind}
          onChange={setKind}
          data={[
            { value: 'checklist', label: '清单' },
            { value: 'deadline', label: '期限' },
          ]}
        />
      </Stack>
      <TextInput label="截止日" type="date" required={kind === 'deadline'} value={dueAt} onChange={(e) => setDueAt(e.currentTarget.value)} />
      <TextInput label="提前提醒（天）" placeholder="如 3,1" value={remind} onChange={(e) => setRemind(e.currentTarget.value)} />
      <Textarea label="备注" placeholder="可留空" value={note} onChange={(e) => setNote(e.currentTarget.value)} autosize minRows={2} />
    </FormDialog>
  );
}
