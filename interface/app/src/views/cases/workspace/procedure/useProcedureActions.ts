import type { JsonRecord } from '@tavio/norvel-api';
import { useState } from 'react';
import { toast } from '../../../../ui/toasts/toasts';
import { useServices } from '../../../../session/services';
import { text } from '../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../workspaceState';

const record = (value: unknown): JsonRecord =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonRecord) : {};
const countEntries = (summary: unknown, action: string): number => {
  const entries = record(summary)['entries'];
  return Array.isArray(entries) ? entries.filter((entry) => record(entry)['action'] === action).length : 0;
};

/** Recording and revoking events and changing a task's status, through the workspace's action wrapper. */
export function useProcedureActions() {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const [busyTaskId, setBusyTaskId] = useState<string | null>(null);

  const afterChange = async () => {
    await workspace.reload();
    workspace.reloadSnapshot();
  };

  const recordEvent = (input: { type: string; occurredAt: string; payload?: JsonRecord }) =>
    workspace.runAction(async () => {
      const answer = await api.main.recordEvent<JsonRecord>(workspace.matterId, {
        type: input.type,
        occurredAt: input.occurredAt,
        ...(input.payload ? { payload: input.payload } : {}),
        requestId: crypto.randomUUID(),
      });
      toast.success(`已记录 · 新增 ${countEntries(record(answer['outcome'])['summary'], 'create')} 项期限`);
      await afterChange();
    });

  const revoke = (eventId: string) =>
    workspace.runAction(async () => {
      const answer = await api.main.revokeEvent<JsonRecord>(workspace.matterId, eventId);
      toast.success(`已撤销 · 撤回 ${countEntries(record(answer)['summary'], 'cancel')} 项期限`);
      await afterChange();
    });

  const setTaskStatus = async (task: JsonRecord, status: string) => {
    setBusyTaskId(text(task['id']));
    try {
      return await workspace.runAction(async () => {
        await api.main.patchTask<JsonRecord>(workspace.matterId, text(task['id']), status);
        await afterChange();
      });
    } finally {
      setBusyTaskId(null);
    }
  };

  return { record: recordEvent, revoke, setTaskStatus, busyTaskId };
}
