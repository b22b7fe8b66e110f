import { Button, Group, Loader, Modal, Stack, Text } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { useServices } from '../../../../../frame';
import { shortDateTime } from '../../../../../frame/cases/dates';

const authorLabels: Record<string, string> = { ai: 'AI 生成', user: '手动编辑', system: '系统' };

export interface OverviewVersionsDialogProps {
  opened: boolean;
  matterId: string;
  currentVersionNo: number | null;
  onClose: () => void;
  onRestore: (versionNo: number) => Promise<boolean>;
}

/** "概览版本": earlier versions of the overview, newest first, each restorable. */
export function OverviewVersionsDialog({ opened, matterId, currentVersionNo, onClose, onRestore }: OverviewVersionsDialogProps) {
  const { api } = useServices();
  const [versions, setVersions] = useState<JsonRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [restoring, setRestoring] = useState<number | null>(null);

  useEffect(() => {
    if (!opened) return;
    setVersions(null);
    setError(null);
    api.main.overview
      .versions<JsonRecord[]>(matterId)
      .then((list) => setVersions([...(Array.isArray(list) ? list : [])].sort((a, b) => Number(b.versionNo) - Number(a.versionNo))))
      .catch((err: unknown) => setError(errorText(err, '版本列表加载失败')));
  }, [api, matterId, opened]);

  return (
    <Modal opened={opened} onClose={onClose} title={`概览版本 · 当前第 ${currentVersionNo ?? '—'} 版`} centered closeButtonProps={{ 'aria-label': '关闭' }}>
      <Stack gap="xs">
        {versions === null && !error && (
          <Group gap="xs">
            <Loader size="xs" />
            <Text size="sm" c="dimmed">加载版本…</Text>
          </Group>
        )}
        {error && <Text size="sm" c="red">{error}</Text>}
        {versions?.length === 0 && <Text size="sm" c="dimmed">还没有历史版本</Text>}
        {versions?.map((version) => {
          const no = Number(version.versionNo);
          const current = no === currentVersionNo;
          return (
            <Group key={no} justify="space-between" className="workspace-row">
              <div>
                <Text size="sm">
                  第 {no} 版{current ? '（当前）' : ''}
                </Text>
                <Text size="xs" c="dimmed">
                  {shortDateTime(version.createdAt)} · {authorLabels[String(version.author)] ?? '其他'}
                </Text>
              </div>
              <Button
                size="compact-sm"
                variant="default"
                disabled={current || restoring !== null}
                onClick={() => {
                  setRestoring(no);
                  void onRestore(no).finally(() => setRestoring(null));
                }}
              >
                {restoring === no ? '回滚中…' : '回滚'}
              </Button>
            </Group>
          );
        })}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose}>
            关闭
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
