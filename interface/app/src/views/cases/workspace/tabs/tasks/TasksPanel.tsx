import { Alert, Button, Card, Group, Loader, Stack, Text, Title } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useMemo, useState } from 'react';
import { ConfirmDialog } from '../../../../../ui/dialogs/ConfirmDialog';
import { useServices } from '../../../../../session/services';
import { text } from '../../../../../frame/cases/snapshot';
import { ExplainDialog } from '../../procedure/ExplainDialog';
import { TaskRow } from '../../procedure/TaskRow';
import { useProcedureActions } from '../../procedure/useProcedureActions';
import { useCaseWorkspace } from '../../workspaceState';
import { PreservationDialog } from './PreservationDialog';
import { TaskDialog } from './TaskDialog';

const DEFAULT_DAYS = [30, 15, 7, 3, 1];

/** "任务日程": the deadline ledger, the other pending tasks and the settled ones. */
export function TasksPanel() {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const { setTaskStatus, busyTaskId } = useProcedureActions();
  const tasksApi = useMemo(() => api.main.container({ type: 'matter', id: workspace.matterId }).tasks, [api, workspace.matterId]);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [editing, setEditing] = useState<JsonRecord | null | undefined>(undefined);
  const [preservation, setPreservation] = useState<{ renewing: JsonRecord | null } | null>(null);
  const [removing, setRemoving] = useState<JsonRecord | null>(null);
  const [explaining, setExplaining] = useState<JsonRecord | null>(null);

  const act = async (action: () => Promise<void>, fallback: string): Promise<boolean> => {
    setBusy(true);
    setError(null);
    try {
      await action();
      await workspace.reload();
      workspace.reloadSnapshot();
      return true;
    } catch (err) {
      setError(errorText(err, fallback));
      return false;
    } finally {
      setBusy(false);
    }
  };

  if (workspace.cloudState === 'loading') {
    return (
      <Group justify="center" py="xl" gap="xs">
        <Loader size="sm" />
        <Text size="sm">正在加载任务…</Text>
      </Group>
    );
  }
  if (workspace.cloudState === 'error') {
    return (
      <Stack align="center" py="xl" gap="xs">
        <Text fw={600}>任务加载失败</Text>
        <Text size="sm" c="dimmed">
          {workspace.cloudError}
        </Text>
        <Button variant="default" onClick={() => void workspace.reload()}>
          重试
        </Button>
      </Stack>
    );
  }

  const ledgerIds = new Set(workspace.deadlineTasks.map((t) => text(t['id'])));
  const otherPending = workspace.pendingTasks.filter((t) => !ledgerIds.has(text(t['id'])));
  const settled = workspace.settledTasks.filter((t) => !ledgerIds.has(text(t['id'])));
  const rowProps = (task: JsonRecord) => ({
    task,
    busy: busy || busyTaskId === text(task['id']),
    onStatus: (t: JsonRecord, status: string) => void setTaskStatus(t, status),
    onExplain: setExplaining,
    onEdit: (t: JsonRecord) => setEditing(t),
    onRemove: setRemoving,
    onRenewalFiled: (t: JsonRecord) => {
      const today = new Date().toISOString().slice(0, 10);
      const old = text(t['note']).trim();
      void act(async () => {
        await tasksApi.update(text(t['id']), {
          title: text(t['title']),
          kind: 'deadline',
          dueAt: text(t['dueAt']),
          remindDaysBefore: Array.isArray(t['reminderOffsets']) && (t['reminderOffsets'] as number[]).length > 0 ? t['reminderOffsets'] : DEFAULT_DAYS,
          note: `已提交续行申请（${today}）${old ? `\n${old}` : ''}`,
        });
      }, '保存失败');
    },
    onRenewed: (t: JsonRecord) => setPreservation({ renewing: t }),
  });

  return (
    <Stack gap="md">
      {error && (
        <Alert color="red" variant="light" role="alert" py="xs">
          {error}
        </Alert>
      )}
      <Card withBorder padding="md">
        <Group justify="space-between" mb="sm">
          <Stack gap={0}>
            <Title order={4}>期限台账 · {workspace.deadlineTasks.length}</Title>
            <Text size="xs" c="dimmed">
              与日程同一条数据
            </Text>
          </Stack>
          <Group gap="xs">
            <Button variant="default" onClick={() => setPreservation({ renewing: null })}>
              新增保全期限
            </Button>
            <Button onClick={() => setEditing(null)}>新建任务</Button>
          </Group>
        </Group>
        {workspace.deadlineTasks.length === 0 ? (
          <Text size="sm" c="dimmed">
            当前没有期限事项，在时间线记录事件后自动推导，也可手动新建。
          </Text>
        ) : (
          <Stack gap="sm">
            {workspace.deadlineTasks.map((task) => (
              <TaskRow key={text(task['id'])} {...rowProps(task)} reminders={workspace.reminders} />
            ))}
          </Stack>
        )}
      </Card>
      <Card withBorder padding="md">
        <Title order={4} mb="sm">
          待办清单 · {otherPending.length}
        </Title>
        {otherPending.length === 0 ? (
          <Text size="sm" c="dimmed">
            没有其他待办任务。
          </Text>
        ) : (
          <Stack gap="sm">
            {otherPending.map((task) => (
              <TaskRow key={text(task['id'])} {...rowProps(task)} />
            ))}
          </Stack>
        )}
      </Card>
      {settled.length > 0 && (
        <Card withBorder padding="md">
          <Title order={4} mb="sm">
            已处理 · {settled.length}
          </Title>
          <Stack gap="sm">
            {settled.map((task) => (
              <TaskRow key={text(task['id'])} {...rowProps(task)} />
            ))}
          </Stack>
        </Card>
      )}
      <TaskDialog
        task={editing}
        busy={busy}
        error={null}
        onClose={() => setEditing(undefined)}
        onSubmit={(payload) =>
          void act(async () => {
            if (editing) await tasksApi.update(text(editing['id']), payload);
            else await tasksApi.create({ ...payload, idempotencyKey: crypto.randomUUID() });
            setEditing(undefined);
          }, editing ? '保存失败' : '新建失败')
        }
      />
      <PreservationDialog
        opened={preservation !== null}
        renewing={preservation?.renewing ?? null}
        busy={busy}
        error={null}
        onClose={() => setPreservation(null)}
        onSubmit={(payload) => {
          const renewing = preservation?.renewing ?? null;
          void act(async () => {
            await tasksApi.create({ ...payload, idempotencyKey: crypto.randomUUID() });
            if (renewing) await api.main.patchTask(workspace.matterId, text(renewing['id']), 'done');
            setPreservation(null);
          }, renewing ? '登记续行失败' : '启用失败');
        }}
      />
      <ConfirmDialog
        opened={removing !== null}
        title="删除这条任务？"
        text={text(removing?.['title'])}
        confirmLabel="删除"
        busyLabel="删除中…"
        busy={busy}
        onClose={() => setRemoving(null)}
        onConfirm={() => {
          const task = removing;
          if (task) void act(async () => {
            await tasksApi.remove(text(task['id']));
            setRemoving(null);
          }, '删除失败');
        }}
      />
      <ExplainDialog task={explaining} onClose={() => setExplaining(null)} />
    </Stack>
  );
}
