import { Select, Switch, Text, TextInput } from '@mantine/core';
import { formatDate, todayLocal } from '@tavio/legal-calc';
import { useMemo, useState } from 'react';
import { FormDialog } from '../../../../../ui/dialogs/FormDialog';
import { eventTypesOf, fieldsOf, payloadFrom, recordProblem, rewriteDescription, type FieldValue } from '../../procedure/eventFields';
import { useProcedureActions } from '../../procedure/useProcedureActions';
import { useCaseWorkspace } from '../../workspaceState';
import { EventTypePicker } from './EventTypePicker';

/** "记录事件": the event type, its date and one input per field of the type's payload schema. */
export function RecordEventDialog({ opened, onClose }: { opened: boolean; onClose: () => void }) {
  const workspace = useCaseWorkspace();
  const { record } = useProcedureActions();
  const types = useMemo(() => eventTypesOf(workspace.track), [workspace.track]);
  const [code, setCode] = useState<string | null>(null);
  const [occurredAt, setOccurredAt] = useState(() => formatDate(todayLocal()));
  const [values, setValues] = useState<Record<string, FieldValue>>({});
  const [problem, setProblem] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const type = types.find((t) => t.code === code) ?? null;
  const fields = fieldsOf(type);

  const reset = () => {
    setCode(null);
    setOccurredAt(formatDate(todayLocal()));
    setValues({});
    setProblem(null);
  };
  const choose = (next: string) => {
    setCode(next);
    setValues({});
    setProblem(null);
  };
  const set = (key: string, value: FieldValue) => setValues((current) => ({ ...current, [key]: value }));
  const submit = async () => {
    if (!type) return;
    const first = recordProblem(occurredAt, fields, values);
    setProblem(first);
    if (first) return;
    setRunning(true);
    const payload = payloadFrom(fields, values);
    const ok = await record({ type: type.code, occurredAt, ...(payload ? { payload } : {}) });
    setRunning(false);
    if (ok) {
      reset();
      onClose();
    }
  };
  const close = () => {
    workspace.clearActionError();
    onClose();
  };
  return (
    <FormDialog
      opened={opened}
      onClose={close}
      title="记录事件"
      busy={running}
      canSubmit={type !== null}
      onSubmit={() => void submit()}
      error={problem ?? workspace.actionError}
      submitLabel="记录事件"
      busyLabel="记录中…"
    >
      <EventTypePicker types={types} track={workspace.track} stageCode={workspace.stageCode} value={code} onChange={choose} />
      {type?.description && (
        <Text size="xs" c="dimmed">
          {rewriteDescription(type.description)}
        </Text>
      )}
      <TextInput label="发生日期" type="date" required value={occurredAt} onChange={(e) => setOccurredAt(e.currentTarget.value)} />
      {fields.map((field) => {
        const value = values[field.key];
        const common = { label: field.label, description: field.description || undefined, required: field.required };
        if (field.type === 'boolean') {
          return (
            <Switch
              key={field.key}
              {...common}
              checked={value === true}
              onChange={(e) => set(field.key, e.currentTarget.checked)}
            />
          );
        }
        if (field.options.length > 0) {
          return (
            <Select
              key={field.key}
              {...common}
              placeholder="请选择"
              data={field.options}
              value={typeof value === 'string' && value ? value : null}
              onChange={(next) => set(field.key, next ?? '')}
            />
          );
        }
        return (
          <TextInput
            key={field.key}
            {...common}
            type={field.format === 'date' ? 'date' : 'text'}
            inputMode={field.type === 'number' || field.type === 'integer' ? 'decimal' : undefined}
            placeholder={field.required ? undefined : '选填'}
            value={typeof value === 'string' ? value : ''}
            onChange={(e) => set(field.key, e.currentTarget.value)}
          />
        );
      })}
    </FormDialog>
  );
}
