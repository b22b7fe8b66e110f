import { Stack, Text, ThemeIcon } from '@mantine/core';
import { IconCheck } from '@tabler/icons-react';
import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../frame/cases/snapshot';
import { useCaseWorkspace } from './workspaceState';

const unmodelled = '这条程序线尚未建模，期限暂不自动生成';

/** "办理进程": the stages of the matter's track with the current one marked. */
export function ProcessPanel() {
  const { track, plan, stageCode, cloudState, reminders } = useCaseWorkspace();
  const applicable = plan?.applicable !== false;
  const reason = text(plan?.reason);
  const stages = Array.isArray(track?.stages) ? (track.stages as JsonRecord[]) : [];
  const currentIndex = stages.findIndex((stage) => stage.code === stageCode);
  const pendingReminders = reminders.filter((r) => r.status === 'pending').length;

  return (
    <aside className="process-panel" aria-label="办理进程">
      <Text fw={600} size="sm" mb="xs">
        办理进程{track ? ` · ${text(track.name)}` : ''}
      </Text>
      {track === null && (
        <Text size="sm" c="dimmed">
          {!applicable && reason ? reason : unmodelled}
        </Text>
      )}
      {track === undefined && (
        <Text size="sm" c="dimmed">
          轨道信息不可用
        </Text>
      )}
      {track && (
        <Stack gap={6} component="ol" className="process-stages">
          {stages.map((stage, index) => {
            const state = currentIndex < 0 ? 'upcoming' : index < currentIndex ? 'done' : index === currentIndex ? 'current' : 'upcoming';
            return (
              <li key={text(stage.code)} data-state={state} aria-current={state === 'current' ? 'step' : undefined}>
                <ThemeIcon size={18} radius="xl" variant={state === 'upcoming' ? 'default' : 'filled'} color={state === 'current' ? 'brand' : 'gray'}>
                  {state === 'done' ? <IconCheck size={12} /> : <span />}
                </ThemeIcon>
                <Text size="sm" fw={state === 'current' ? 600 : 400} c={state === 'upcoming' ? 'dimmed' : undefined}>
                  {text(stage.name) || text(stage.code)}
                </Text>
              </li>
            );
          })}
        </Stack>
      )}
      {track && !applicable && reason && (
        <Text size="xs" c="dimmed" mt="xs">
          {reason}
        </Text>
      )}
      {cloudState === 'ready' && (
        <Text size="sm" mt="sm">
          提醒 {pendingReminders} 条待发 · 共 {reminders.length} 条
        </Text>
      )}
      <Text size="xs" c="dimmed" mt="sm">
        阶段由记录的案件事件自动推导，不能手动切换；期限与提醒随事件生成。
      </Text>
    </aside>
  );
}
