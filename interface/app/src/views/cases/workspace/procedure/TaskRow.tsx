import { Badge, Button, Group, Stack, Text } from '@mantine/core';
import { IconCheck, IconCircle } from '@tabler/icons-react';
import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../frame/cases/snapshot';
import { isManual, isPreservation, kindBadge, reminderLine, statusActions, taskLine } from './taskModel';

export interface TaskRowProps {
  task: JsonRecord;
  /** The matter's reminders; the row shows its reminder line when given. */
  reminders?: readonly JsonRecord[];
  busy: boolean;
  onStatus: (task: JsonRecord, status: string) => void;
  onExplain?: (task: JsonRecord) => void;
  onEdit?: (task: JsonRecord) => void;
  onRemove?: (task: JsonRecord) => void;
  onRenewalFiled?: (task: JsonRecord) => void;
  onRenewed?: (task: JsonRecord) => void;
}

/** One task: mark, title, due line, optional reminder line, kind badge and its actions. */
export function TaskRow({ task, reminders, busy, onStatus, onExplain, onEdit, onRemove, onRenewalFiled, onRenewed }: TaskRowProps) {
  const title = text(task['title']);
  const line = taskLine(task);
  const pendingPreservation = isPreservation(task) && task['status'] === 'pending';
  return (
    <Group justify="space-between" align="flex-start" wrap="nowrap" data-testid="task-row">
      <Group align="flex-start" gap="sm" wrap="nowrap">
        {task['status'] === 'done' ? <IconCheck size={18} aria-label="已办理" /> : <IconCircle size={18} aria-hidden />}
        <Stack gap={2}>
          <Text fw={600} size="sm">
            {title}
          </Text>
          <Text size="xs" c={line.overdue ? 'red' : line.urgent ? 'orange' : 'dimmed'} data-urgent={line.urgent || undefined}>
            {line.text}
          </Text>
          {reminders && (
            <Text size="xs" c="dimmed">
              {reminderLine(task, reminders)}
            </Text>
          )}
        </Stack>
      </Group>
      <Group gap={6} wrap="wrap" justify="flex-end">
        <Badge variant="light" color={task['kind'] === 'deadline' ? 'orange' : 'gray'}>
          {kindBadge(task)}
        </Badge>
        {isManual(task) && onEdit && (
          <Button size="compact-xs" variant="subtle" aria-label={`编辑 ${title}`} disabled={busy} onClick={() => onEdit(task)}>
            编辑
          </Button>
        )}
        {isManual(task) && onRemove && (
          <Button size="compact-xs" variant="subtle" color="red" aria-label={`删除 ${title}`} disabled={busy} onClick={() => onRemove(task)}>
            删除
          </Button>
        )}
        {pendingPreservation && onRenewalFiled && !text(task['note']).includes('已提交续行申请') && (
          <Button size="compact-xs" variant="default" disabled={busy} onClick={() => onRenewalFiled(task)}>
            已提交续行申请
          </Button>
        )}
        {pendingPreservation && onRenewed && (
          <Button size="compact-xs" variant="default" disabled={busy} onClick={() => onRenewed(task)}>
            确认已续行
          </Button>
        )}
        {onExplain && task['matterId'] !== undefined && (
          <Button size="compact-xs" variant="default" disabled={busy} onClick={() => onExplain(task)}>
            解释
          </Button>
        )}
        {statusActions(task).map((action) => (
          <Button
            key={action.status}
            size="compact-xs"
            variant={action.label === '办理' ? 'filled' : 'default'}
            aria-label={`${action.label} ${title}`}
            disabled={busy}
            onClick={() => onStatus(task, action.status)}
          >
            {action.label}
          </Button>
        ))}
      </Group>
    </Group>
  );
}
