import { List, Stack, Text, Title } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useCallback, useMemo } from 'react';
import { useServices } from '../../../../../../session/services';
import { shortDate } from '../../../../../../frame/cases/dates';
import { text } from '../../../../../../frame/cases/snapshot';
import { eventTypeName, eventTypesOf, payloadEntries } from '../../../procedure/eventFields';
import { TASK_STATUS_LABELS } from '../../../procedure/taskModel';
import { useCaseWorkspace } from '../../../workspaceState';
import { AnalysisSection, useViewData } from './AnalysisSection';

const list = (value: unknown): JsonRecord[] => (Array.isArray(value) ? (value as JsonRecord[]) : []);

/** "AI 画像": the context of the matter the assistant sees. */
export function AiSnapshotView() {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const types = useMemo(() => eventTypesOf(workspace.track), [workspace.track]);
  const load = useCallback(() => api.main.insights.aiSnapshot<JsonRecord>(workspace.matterId), [api, workspace.matterId]);
  const { data, error, reload } = useViewData(load, '画像加载失败');
  const facts = list(data?.['facts']);
  const tasks = list(data?.['tasks']);
  return (
    <AnalysisSection title="AI 画像" loaded={data !== null} error={error} onRefresh={() => void reload()}>
      <Stack gap="md">
        <Text size="sm" c="dimmed">
          AI 问答时看到的本案上下文：事实 {facts.length} 条 · 任务 {tasks.length} 条 · 版本 {text(data?.['versionHash']).slice(0, 8)}
        </Text>
        <Stack gap={4}>
          <Title order={5}>事实 · {facts.length}</Title>
          {facts.length === 0 ? (
            <Text size="sm" c="dimmed">
              还没有记录事件
            </Text>
          ) : (
            <List type="ordered" size="sm">
              {facts.map((fact) => {
                const type = types.find((t) => t.code === fact['type']) ?? null;
                const entries = payloadEntries(type, fact['payload']).map((e) => `${e.label} ${e.value}`);
                return (
                  <List.Item key={text(fact['id'])}>
                    {[`${shortDate(fact['occurredAt'])} · ${eventTypeName(types, text(fact['type']))}`, ...entries].join(' · ')}
                  </List.Item>
                );
              })}
            </List>
          )}
        </Stack>
        <Stack gap={4}>
          <Title order={5}>任务 · {tasks.length}</Title>
          {tasks.length === 0 ? (
            <Text size="sm" c="dimmed">
              没有任务
            </Text>
          ) : (
            <List size="sm">
              {tasks.map((task) => (
                <List.Item key={text(task['id'])}>
                  {text(task['title'])}
                  {task['dueDate'] ? ` · 截止 ${shortDate(task['dueDate'])}` : ''} · {TASK_STATUS_LABELS[text(task['status'])] ?? '其他'}
                </List.Item>
              ))}
            </List>
          )}
        </Stack>
      </Stack>
    </AnalysisSection>
  );
}
