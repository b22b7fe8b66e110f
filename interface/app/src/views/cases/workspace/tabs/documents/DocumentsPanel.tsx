import { ActionIcon, Alert, Badge, Button, Group, Paper, Stack, Text, UnstyledButton } from '@mantine/core';
import { IconTrash } from '@tabler/icons-react';
import { errorText, randomUuid, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useCallback, useEffect, useState } from 'react';
import { shortDateTime } from '../../../../../frame/cases/dates';
import { useServices } from '../../../../../session/services';
import { ConfirmDialog } from '../../../../../ui/dialogs/ConfirmDialog';
import { useCaseWorkspace } from '../../workspaceState';
import { formLabels, stanceLabels, statusLabels } from './codes';
import { DocumentPage } from './DocumentPage';
import { NewDocumentDialog, type NewDocumentChoice } from './NewDocumentDialog';

const str = (value: unknown) => (typeof value === 'string' ? value : '');

function RowBadge({ record }: { record: JsonRecord }) {
  const drafting = str(record.draftingStatus);
  if (drafting === 'requested' || drafting === 'running') return <Badge variant="light">起草中</Badge>;
  if (drafting === 'failed') return <Badge color="red" variant="light">起草失败</Badge>;
  const status = str(record.status) || 'draft';
  return (
    <Badge color={status === 'draft' ? 'gray' : 'green'} variant={status === 'draft' ? 'outline' : 'light'}>
      {statusLabels[status] ?? status}
    </Badge>
  );
}

/** "文书": the matter's documents; opening one shows its page in place of the list. */
export function DocumentsPanel() {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const { matterId, matter, item } = workspace;
  const [documents, setDocuments] = useState<JsonRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState<string | null>(null);
  const [creatingDialog, setCreatingDialog] = useState(false);
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<JsonRecord | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);

  const load = useCallback(async () => {
    try {
      const page = await api.main.documents.list<Page<JsonRecord>>({ containerType: 'matter', containerId: matterId, current: 1, pageSize: 100 });
      setDocuments(page.records);
    } catch (err) {
      setDocuments((current) => current ?? []);
      setError(errorText(err, '文书列表加载失败'));
    }
  }, [api, matterId]);

  useEffect(() => {
    if (open === null) void load();
  }, [load, open]);

  const create = async (choice: NewDocumentChoice) => {
    setCreating(true);
    setCreateError(null);
    try {
      const causeCode = str(matter.causeCode);
      const created = await api.main.documents.create<{ document: JsonRecord }>({
        containerType: 'matter',
        containerId: matterId,
        form: choice.form,
        stance: choice.stance,
        ...(choice.templateId ? { templateId: choice.templateId } : {}),
        title: choice.title,
        ...(causeCode ? { causeCode } : {}),
        draft: { mode: 'ai' },
        idempotencyKey: randomUuid(),
      });
      setCreatingDialog(false);
      setOpen(str(created.document.id));
    } catch (err) {
      setCreateError(errorText(err, '创建文书失败'));
    } finally {
      setCreating(false);
    }
  };

  const remove = async () => {
    if (!deleting) return;
    setDeleteBusy(true);
    try {
      await api.main.documents.remove(str(deleting.id));
      setDeleting(null);
      await load();
    } catch (err) {
      setError(errorText(err, '删除失败'));
      setDeleting(null);
    } finally {
      setDeleteBusy(false);
    }
  };

  if (open !== null) return <DocumentPage documentId={open} folder={item.sourcePath} onBack={() => setOpen(null)} />;

  return (
    <Stack gap="md">
      <Group justify="space-between">
        <Text fw={600}>{'文书 · ' + (documents?.length ?? 0)}</Text>
        <Button onClick={() => setCreatingDialog(true)}>起草文书</Button>
      </Group>
      {error && (
        <Alert color="red" variant="light" withCloseButton onClose={() => setError(null)}>
          {error}
        </Alert>
      )}
      {documents === null ? (
        <Text c="dimmed">加载文书…</Text>
      ) : documents.length === 0 ? (
        <Text c="dimmed">还没有文书。从模板库选一份，AI 会按本案材料与法条起草，各节可核对后再用。</Text>
      ) : (
        <Stack gap="xs">
          {documents.map((d) => (
            <Paper key={str(d.id)} withBorder p="sm" radius="md">
              <Group justify="space-between" wrap="nowrap">
                <UnstyledButton style={{ flex: 1 }} onClick={() => setOpen(str(d.id))}>
                  <Text fw={500}>{str(d.title)}</Text>
                  <Text size="xs" c="dimmed">
                    {(stanceLabels[str(d.stance)] ?? '') + ' · ' + (str(d.formLabel) || formLabels[str(d.form)] || '其他文书') + ' · 第 ' + String(d.currentVersionNo ?? 1) + ' 版'}
                  </Text>
                </UnstyledButton>
                <Group gap="sm" wrap="nowrap">
                  <RowBadge record={d} />
                  <Text size="xs" c="dimmed">
                    {shortDateTime(d.updatedAt)}
                  </Text>
                  <ActionIcon variant="subtle" color="red" aria-label="删除文书" title="删除文书" onClick={() => setDeleting(d)}>
                    <IconTrash size={16} />
                  </ActionIcon>
                </Group>
              </Group>
            </Paper>
          ))}
        </Stack>
      )}
      <NewDocumentDialog
        opened={creatingDialog}
        caseType={str(matter.caseType)}
        role={str(matter.role)}
        causeCode={str(matter.causeCode) || null}
        creating={creating}
        error={createError}
        onCreate={(choice) => void create(choice)}
        onClose={() => setCreatingDialog(false)}
      />
      <ConfirmDialog
        opened={deleting !== null}
        title={'删除「' + (str(deleting?.title) || '文书') + '」？'}
        text="文书及其全部版本一并删除，不可恢复。"
        confirmLabel="删除"
        busyLabel="删除中…"
        busy={deleteBusy}
        onConfirm={() => void remove()}
        onClose={() => setDeleting(null)}
      />
    </Stack>
  );
}
