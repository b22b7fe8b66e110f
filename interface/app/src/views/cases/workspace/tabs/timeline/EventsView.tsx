import { Badge, Button, Card, Group, Stack, Text, Title } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useMemo, useState } from 'react';
import { ConfirmDialog } from '../../../../../ui/dialogs/ConfirmDialog';
import { shortDate } from '../../../../../frame/cases/dates';
import { text } from '../../../../../frame/cases/snapshot';
import { eventTypeName, eventTypesOf, payloadEntries } from '../../procedure/eventFields';
import { useProcedureActions } from '../../procedure/useProcedureActions';
import { useCaseWorkspace } from '../../workspaceState';
import { RecordEventDialog } from './RecordEventDialog';

/** "案件事件": the events of the matter with revocation, and the record-event dialog. */
export function EventsView() {
  const workspace = useCaseWorkspace();
  const { revoke } = useProcedureActions();
  const types = useMemo(() => eventTypesOf(workspace.track), [workspace.track]);
  const [recording, setRecording] = useState(false);
  const [revoking, setRevoking] = useState<JsonRecord | null>(null);
  const [running, setRunning] = useState(false);
  const nameOf = (event: JsonRecord) => eventTypeName(types, text(event['type']));

  const action =
    workspace.track === undefined ? (
      <Text size="sm" c="dimmed">
        轨道信息不可用，暂不能记录事件
      </Text>
    ) : workspace.track === null ? (
      <Text size="sm" c="dimmed">
        程序线尚未建模，暂不能记录事件
      </Text>
    ) : (
      <Button onClick={() => setRecording(true)}>记录事件</Button>
    );

  return (
    <Card withBorder padding="md">
      <Group justify="space-between" mb="sm">
        <Title order={4}>案件事件 · {workspace.events.length}</Title>
        {action}
      </Group>
      {workspace.cloudState === 'loading' ? (
        <Text size="sm">正在加载时间线…</Text>
      ) : workspace.events.length === 0 ? (
        <Text size="sm" c="dimmed">
          还没有记录事件。点「记录事件」，期限会按办案轨道自动推导。
        </Text>
      ) : (
        <Stack gap="sm">
          {workspace.events.map((event) => {
            const type = types.find((t) => t.code === event['type']) ?? null;
            return (
              <Group key={text(event['id'])} align="flex-start" wrap="nowrap" data-testid="event-row">
                <Text size="sm" w={72} c="dimmed">
                  {shortDate(event['occurredAt'])}
                </Text>
                <Stack gap={2} style={{ flex: 1 }}>
                  <Group gap="xs">
                    <Text fw={600} size="sm" td={event['revokedAt'] ? 'line-through' : undefined}>
                      {nameOf(event)}
                    </Text>
                    {event['revokedAt'] ? (
                      <Badge color="gray" variant="light">
                        已撤销
                      </Badge>
                    ) : (
                      <Button
                        size="compact-xs"
                        variant="subtle"
                        color="red"
                        aria-label={`撤销 ${nameOf(event)}`}
                        onClick={() => {
                          workspace.clearActionError();
                          setRevoking(event);
                        }}
                      >
                        撤销
                      </Button>
                    )}
                  </Group>
                  {payloadEntries(type, event['payload']).map((entry) => (
                    <Text key={entry.label} size="xs" c="dimmed">
                      {entry.label}：{entry.value}
                    </Text>
                  ))}
                </Stack>
              </Group>
            );
          })}
        </Stack>
      )}
      <RecordEventDialog opened={recording} onClose={() => setRecording(false)} />
      <ConfirmDialog
        opened={revoking !== null}
        title="撤销这条事件？"
        text={`${shortDate(revoking?.['occurredAt'])} · ${revoking ? nameOf(revoking) : ''}。由它推导出的期限任务会一并撤回；撤销后事件保留在时间线上并标记「已撤销」。`}
        confirmLabel="撤销事件"
        busyLabel="撤销中…"
        busy={running}
        error={workspace.actionError}
        onClose={() => setRevoking(null)}
        onConfirm={() => {
          const event = revoking;
          if (!event) return;
          setRunning(true);
          void revoke(text(event['id'])).then((ok) => {
            setRunning(false);
            if (ok) setRevoking(null);
          });
        }}
      />
    </Card>
  );
}
