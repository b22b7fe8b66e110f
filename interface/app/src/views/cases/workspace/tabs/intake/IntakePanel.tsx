import { Alert, Badge, Button, FileButton, Group, Loader, Stack, Text, UnstyledButton } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useState } from 'react';
import { shortDateTime } from '../../../../../frame/cases/dates';
import { isDesktop } from '../../../../../host';
import { useServices } from '../../../../../session/services';
import { useCaseWorkspace } from '../../workspaceState';
import { recognizeText, uploadFile } from '../materials/upload';
import { DraftView } from './DraftView';
import { sourceLabels, statusColors, statusLabels } from './intakeModel';
import { useDraftList, useReloadDraftList } from './useIntakeDrafts';

const EMPTY_TEXT = '还没有案情草稿。新建案件时填入案情原文，或在 AI 问答里「升级为案件」，会在这里生成草稿并抽取事件。';

/** "案情建档": the drafts of the matter, or the one opened. */
export function IntakePanel() {
  const { matterId, initialDraftId } = useCaseWorkspace();
  const [openId, setOpenId] = useState<string | null>(initialDraftId);
  return openId ? (
    <DraftView key={openId} draftId={openId} onBack={() => setOpenId(null)} />
  ) : (
    <DraftList matterId={matterId} onOpen={setOpenId} />
  );
}

type UploadPhase = 'upload' | 'recognise' | null;

function DraftList({ matterId, onOpen }: { matterId: string; onOpen: (draftId: string) => void }) {
  const { api } = useServices();
  const drafts = useDraftList(matterId);
  const reloadList = useReloadDraftList(matterId);
  const [phase, setPhase] = useState<UploadPhase>(null);
  const [uploadError, setUploadError] = useState<string | null>(null);

  const fromFile = async (file: File | null) => {
    if (!file || phase) return;
    setUploadError(null);
    setPhase('upload');
    try {
      const record = await uploadFile(api, isDesktop(), file, file.name);
      setPhase('recognise');
      const recognised = await recognizeText(api, String(record.id));
      const sourceText = typeof recognised.extractedText === 'string' ? recognised.extractedText.trim() : '';
      if (!sourceText) {
        setUploadError('没有识别出文字，请换一份更清晰的材料');
        return;
      }
      const draft = await api.main.intakeDrafts.create<JsonRecord>(matterId, { sourceText, sourceType: 'file' });
      await reloadList();
      onOpen(String(draft.id));
    } catch (error) {
      setUploadError(errorText(error, '上传或识别失败'));
    } finally {
      setPhase(null);
    }
  };

  return (
    <Stack gap="md" aria-label="案情草稿">
      <Text fw={600}>案情草稿</Text>
      <Group gap="sm">
        <FileButton onChange={(file) => void fromFile(file)} accept=".pdf,.jpg,.jpeg,.png">
          {(props) => (
            <Button {...props} variant="light" disabled={phase !== null}>
              {phase === 'upload' ? '上传中…' : phase === 'recognise' ? '识别文字中…' : '上传材料建档'}
            </Button>
          )}
        </FileButton>
        <Text size="sm" c="dimmed">
          支持 PDF、图片、Word 等，单个不超过 20MB
        </Text>
      </Group>
      {uploadError && (
        <Alert color="red" withCloseButton onClose={() => setUploadError(null)}>
          {uploadError}
        </Alert>
      )}
      {drafts.isPending ? (
        <Group gap="xs">
          <Loader size="xs" />
          <Text size="sm">正在加载草稿…</Text>
        </Group>
      ) : drafts.isError ? (
        <Group gap="sm">
          <Text size="sm" c="red">
            {errorText(drafts.error, '草稿列表加载失败')}
          </Text>
          <Button size="xs" variant="subtle" onClick={() => void drafts.refetch()}>
            重试
          </Button>
        </Group>
      ) : drafts.data.length === 0 ? (
        <Text size="sm" c="dimmed">
          {EMPTY_TEXT}
        </Text>
      ) : (
        <Stack gap={4}>
          {drafts.data.map((draft) => {
            const status = String(draft.status);
            return (
              <UnstyledButton key={String(draft.id)} className="intake-draft-row" onClick={() => onOpen(String(draft.id))}>
                <Group justify="space-between" wrap="nowrap">
                  <Group gap="sm">
                    <Text size="sm">{sourceLabels[String(draft.sourceType)] ?? String(draft.sourceType)}</Text>
                    <Text size="sm" c="dimmed">
                      {shortDateTime(draft.createdAt)}
                    </Text>
                  </Group>
                  <Badge variant="light" color={statusColors[status] ?? 'gray'}>
                    {statusLabels[status] ?? status}
                  </Badge>
                </Group>
              </UnstyledButton>
            );
          })}
        </Stack>
      )}
    </Stack>
  );
}
