import { Badge, Button, Group, Loader, Modal, ScrollArea, Stack, Text, UnstyledButton } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useRef, useState } from 'react';
import { shortDateTime } from '../../../../../frame/cases/dates';
import { useServices } from '../../../../../session/services';
import { authorLabels } from './codes';
import type { DocumentView } from './model';

const statusBadges: Record<string, { label: string; color: string }> = {
  added: { label: '新增', color: 'green' },
  removed: { label: '删除', color: 'red' },
  changed: { label: '修改', color: 'orange' },
  same: { label: '未变', color: 'gray' },
};

interface VersionsDialogProps {
  opened: boolean;
  documentId: string;
  currentVersionNo: number;
  version: number | string;
  onRestored: (view: DocumentView) => void;
  onClose: () => void;
}

/** "版本历史": the versions, the difference of a chosen one against the current, and restoring it. */
export function VersionsDialog({ opened, documentId, currentVersionNo, version, onRestored, onClose }: VersionsDialogProps) {
  const { api } = useServices();
  const [versions, setVersions] = useState<JsonRecord[] | null>(null);
  const [chosen, setChosen] = useState<number | null>(null);
  const [diff, setDiff] = useState<JsonRecord | null>(null);
  const [loadingDiff, setLoadingDiff] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [restoring, setRestoring] = useState(false);
  const asked = useRef(0);

  useEffect(() => {
    if (!opened) return;
    setVersions(null);
    setChosen(null);
    setDiff(null);
    setError(null);
    api.main.documents
      .versions<JsonRecord[]>(documentId)
      .then(setVersions)
      .catch((err: unknown) => {
        setVersions([]);
        setError(errorText(err, '版本列表加载失败'));
      });
  }, [api, documentId, opened]);

  const choose = (versionNo: number) => {
    setChosen(versionNo);
    setDiff(null);
    setError(null);
    const mine = ++asked.current;
    if (versionNo === currentVersionNo) return;
    setLoadingDiff(true);
    api.main.documents
      .diff<JsonRecord>(documentId, versionNo, currentVersionNo)
      .then((answer) => mine === asked.current && setDiff(answer))
      .catch((err: unknown) => mine === asked.current && setError(errorText(err, '差异加载失败')))
      .finally(() => mine === asked.current && setLoadingDiff(false));
  };

  const restore = async () => {
    if (chosen === null || chosen === currentVersionNo) return;
    setRestoring(true);
    setError(null);
    try {
      onRestored(await api.main.documents.restore<DocumentView>(documentId, chosen, version));
      onClose();
    } catch (err) {
      setError(errorText(err, '回滚失败'));
    } finally {
      setRestoring(false);
    }
  };

  const sections = Array.isArray(diff?.sections) ? (diff.sections as JsonRecord[]).filter((s) => s.status !== 'same') : [];
  return (
    <Modal opened={opened} onClose={() => !restoring && onClose()} title={'版本历史 · 当前第 ' + currentVersionNo + ' 版'} size="xl" centered closeButtonProps={{ 'aria-label': '关闭' }}>
      <Group align="flex-start" wrap="nowrap" gap="md">
        <ScrollArea.Autosize mah={460} w={260}>
          {versions === null ? (
            <Text size="sm" c="dimmed">
              加载版本…
            </Text>
          ) : (
            <Stack gap={4}>
              {versions.map((v) => {
                const no = Number(v.versionNo);
                return (
                  <UnstyledButton key={no} onClick={() => choose(no)} aria-pressed={chosen === no} className="doc-version-row" p="xs">
                    <Text size="sm" fw={chosen === no ? 700 : 500}>
                      {'第 ' + no + ' 版' + (no === currentVersionNo ? '（当前）' : '')}
                    </Text>
                    <Text size="xs" c="dimmed">
                      {(authorLabels[String(v.author)] ?? '其他') + ' · ' + (typeof v.changeSummary === 'string' && v.changeSummary ? v.changeSummary : '—')}
                    </Text>
                    <Text size="xs" c="dimmed">
                      {shortDateTime(v.createdAt)}
                    </Text>
                  </UnstyledButton>
                );
              })}
            </Stack>
          )}
        </ScrollArea.Autosize>
        <ScrollArea.Autosize mah={460} style={{ flex: 1 }}>
          {chosen === null ? (
            <Text size="sm" c="dimmed">
              选一版，和当前版对比差异
            </Text>
          ) : chosen === currentVersionNo ? (
            <Text size="sm">这就是当前版本</Text>
          ) : loadingDiff ? (
            <Group gap="xs">
              <Loader size="xs" />
              <Text size="sm">对比中…</Text>
            </Group>
          ) : diff && sections.length === 0 ? (
            <Text size="sm">两版内容相同</Text>
          ) : (
            <Stack gap="md">
              {sections.map((s) => {
                const badge = statusBadges[String(s.status)] ?? statusBadges.same!;
                const paragraphs = Array.isArray(s.paragraphs) ? (s.paragraphs as JsonRecord[]) : null;
                return (
                  <Stack key={String(s.key)} gap={4}>
                    <Group gap="xs">
                      <Text fw={600} size="sm">
                        {String(s.title)}
                      </Text>
                      <Badge color={badge.color} variant="light">
                        {badge.label}
                      </Badge>
                    </Group>
                    {paragraphs ? (
                      paragraphs.map((p, i) => (
                        <Text
                          key={i}
                          size="sm"
                          component={p.op === 'insert' ? 'ins' : p.op === 'delete' ? 'del' : 'p'}
                          className={p.op === 'insert' ? 'doc-diff-ins' : p.op === 'delete' ? 'doc-diff-del' : undefined}
                          style={{ whiteSpace: 'pre-wrap', display: 'block' }}
                        >
                          {String(p.text) === '' ? ' ' : String(p.text)}
                        </Text>
                      ))
                    ) : (
                      <Text size="sm" c="dimmed">
                        要素 / 表格内容有改动（不逐字对比）
                      </Text>
                    )}
                  </Stack>
                );
              })}
            </Stack>
          )}
        </ScrollArea.Autosize>
      </Group>
      {error && (
        <Text c="red" size="sm" mt="sm" role="alert">
          {error}
        </Text>
      )}
      <Group justify="flex-end" gap="sm" mt="md">
        <Button variant="default" onClick={onClose} disabled={restoring}>
          关闭
        </Button>
        <Button onClick={() => void restore()} disabled={chosen === null || chosen === currentVersionNo || restoring}>
          {restoring ? '回滚中…' : '回滚到选中版本'}
        </Button>
      </Group>
    </Modal>
  );
}
