import { Alert, Button, Group, Modal, Select, Stack, Text } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { toast } from '../../../ui/toasts/toasts';
import type { LocalCase } from '../../../host/localRecords';
import { useServices } from '../../../session/services';
import { createCloudCaseForLocal, localRoleChoices, roleMappingOf } from '../../../frame/cases/localCases';

const roleChoices: string[] = [...localRoleChoices];
export interface PendingLocalsDialogProps {
  opened: boolean;
  locals: readonly LocalCase[];
  onClose: () => void;
  onChanged: () => Promise<unknown>;
}

/** Old registrations without a cloud matter: create one for each, or remove the registration. */
export function PendingLocalsDialog({ opened, locals, onClose, onChanged }: PendingLocalsDialogProps) {
  const { api, local: registry } = useServices();
  const [roles, setRoles] = useState<Record<string, string | null>>({});
  const [running, setRunning] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const roleOf = (local: LocalCase) => (local.id in roles ? roles[local.id] : roleChoices.includes(local.role) ? local.role : null);

  const run = async (local: LocalCase, action: () => Promise<string>) => {
    setRunning(local.id);
    setError(null);
    try {
      toast.success(await action());
      await onChanged();
    } catch (err) {
      setError(`「${local.name}」：${errorText(err, '操作失败，请重试')}`);
    } finally {
      setRunning(null);
    }
  };

  const create = (local: LocalCase) => {
    const mapping = roleMappingOf(roleOf(local) ?? '');
    if (!mapping) return;
    void run(local, async () => {
      const { caseNoFailed } = await createCloudCaseForLocal(api, registry, local, mapping);
      return caseNoFailed ? `「${local.name}」已创建到云端，案号稍后在工作台补` : `「${local.name}」已创建到云端`;
    });
  };

  const remove = (local: LocalCase) =>
    void run(local, async () => {
      await registry.deleteLocalCase(local.id);
      return `已移除「${local.name}」的登记，源文件夹未改动`;
    });

  const busy = running !== null;
  return (
    <Modal opened={opened} onClose={() => !busy && onClose()} title="还没有云端案件的本机登记" size="lg" centered closeOnEscape={!busy} closeOnClickOutside={!busy} withCloseButton={!busy}>
      <Stack gap="sm">
        <Text size="sm" c="dimmed">
          这些文件夹是旧版本登记的，当时没有建云端案件，所以列表里看不到。 选好代理角色创建云端案件后会自动关联文件夹；不需要的直接移除登记，源文件夹都不受影响。
        </Text>
        {locals.map((local) => {
          const role = roleOf(local);
          return (
            <Group key={local.id} justify="space-between" wrap="nowrap" className="workspace-row">
              <div style={{ minWidth: 0 }}>
                <Text size="sm" fw={500}>
                  {local.name}
                </Text>
                <Text size="xs" c="dimmed" truncate>
                  {local.sourcePath}
                </Text>
              </div>
              <Group gap="xs" wrap="nowrap">
                <Select
                  aria-label={`${local.name}的代理角色`}
                  placeholder="选择角色"
                  data={roleChoices}
                  value={role}
                  w={120}
                  disabled={busy}
                  onChange={(value) => setRoles((r) => ({ ...r, [local.id]: value }))}
                />
                <Button size="xs" disabled={busy || !roleMappingOf(role ?? '')} onClick={() => create(local)}>
                  {running === local.id ? '创建中…' : '创建云端案件'}
                </Button>
                <Button size="xs" variant="default" disabled={busy} onClick={() => remove(local)}>
                  移除登记
                </Button>
              </Group>
            </Group>
          );
        })}
        {error && (
          <Alert color="red" variant="light" py="xs" role="alert">
            {error}
          </Alert>
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={busy}>
            关闭
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
