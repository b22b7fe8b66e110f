import { Button, Card, Group, Stack, Text, Title } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useState } from 'react';
import { dayCount, shortDate } from '../../../../frame/cases/dates';
import { text } from '../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../workspaceState';
import { ExplainDialog } from './ExplainDialog';
import { firstBasis, kindLabel, longDueLabel } from './taskModel';
import { useProcedureActions } from './useProcedureActions';

/** "下一步": the first pending task of the matter, with its basis and due label. */
export function NextActionBanner() {
  const workspace = useCaseWorkspace();
  const { setTaskStatus, busyTaskId } = useProcedureActions();
  const [explaining, setExplaining] = useState<JsonRecord | null>(null);
  const task = workspace.nextTask;
  if (!task) {
    return (
      <Card withBorder padding="md">
        <Text size="xs" c="dimmed">
          下一步
        </Text>
        <Title order={4}>当前没有待办任务</Title>
        <Text size="sm" c="dimmed">
          记录案件事件后，期限会自动推导出来。
        </Text>
      </Card>
    );
  }
  const basis = firstBasis(task);
  const days = dayCount(task['dueAt']);
  let line = kindLabel(task);
  if (task['suspended'] === true) line += ' · 已中止';
  if (basis) line += ` · 期限依据：${basis}`;
  if (basis && task['origin'] === 'rule') line += ' · 已确认';
  const busy = busyTaskId === text(task['id']);
  return (
    <Card withBorder padding="md" data-testid="next-action">
      <Group justify="space-between" align="flex-start">
        <Stack gap={2}>
          <Text size="xs" c="dimmed">
            下一步
          </Text>
          <Title order={4}>{text(task['title'])}</Title>
          <Text size="sm" c="dimmed">
            {line}
          </Text>
          <Text size="sm" c={days !== null && days < 0 ? 'red' : undefined}>
            {longDueLabel(days)}
            {task['dueAt'] ? ` · 截止 ${shortDate(task['dueAt'])}` : ''}
          </Text>
        </Stack>
        <Group gap="xs">
          {task['matterId'] !== undefined && (
            <Button variant="default" onClick={() => setExplaining(task)}>
              解释
            </Button>
          )}
          <Button disabled={busy} onClick={() => void setTaskStatus(task, 'done')}>
            {busy ? '提交中…' : '标记办理'}
          </Button>
        </Group>
      </Group>
      <ExplainDialog task={explaining} onClose={() => setExplaining(null)} />
    </Card>
  );
}
