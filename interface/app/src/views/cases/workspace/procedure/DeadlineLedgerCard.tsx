import { Button, Card, Group, Stack, Text, Title } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useState } from 'react';
import { text } from '../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../workspaceState';
import { ExplainDialog } from './ExplainDialog';
import { TaskRow } from './TaskRow';
import { useProcedureActions } from './useProcedureActions';

/** "期限台账" on the overview: the first five deadlines with their reminders. */
export function DeadlineLedgerCard() {
  const workspace = useCaseWorkspace();
  const { setTaskStatus, busyTaskId } = useProcedureActions();
  const [explaining, setExplaining] = useState<JsonRecord | null>(null);
  const shown = workspace.deadlineTasks.slice(0, 5);
  return (
    <Card withBorder padding="md">
      <Group justify="space-between" mb="sm">
        <Title order={4}>期限台账</Title>
        <Button variant="subtle" size="compact-sm" onClick={() => workspace.openTab('tasks')}>
          查看全部
        </Button>
      </Group>
      {shown.length === 0 ? (
        <Text size="sm" c="dimmed">
          当前没有期限事项，在时间线记录事件后自动推导
        </Text>
      ) : (
        <Stack gap="sm">
          {shown.map((task) => (
            <TaskRow
              key={text(task['id'])}
              task={task}
              reminders={workspace.reminders}
              busy={busyTaskId === text(task['id'])}
              onStatus={(t, status) => void setTaskStatus(t, status)}
              onExplain={setExplaining}
            />
          ))}
        </Stack>
      )}
      <ExplainDialog task={explaining} onClose={() => setExplaining(null)} />
    </Card>
  );
}
