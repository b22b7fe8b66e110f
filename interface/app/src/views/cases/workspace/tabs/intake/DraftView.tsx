import { Alert, Badge, Button, Card, Group, Loader, Stack, Text } from '@mantine/core';
import { errorText, isApiError, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useMemo, useRef, useState } from 'react';
import { shortDate } from '../../../../../frame/cases/dates';
import { useServices } from '../../../../../session/services';
import { toast } from '../../../../../ui/toasts/toasts';
import { eventTypesOf } from '../../procedure/eventFields';
import { useCaseWorkspace } from '../../workspaceState';
import { actionLabels, candidateView, invalidCandidateIndex, INVALID_EVIDENCE, newDeadlineCount, type CandidateView } from './intakeModel';
import { useDraft, useReloadDraftList } from './useIntakeDrafts';

type Action = 'extract' | 'remove' | 'preview' | 'confirm' | 'discard';

// Drafts whose automatic extraction has started, so reopening one does not start it twice.
const autoExtracted = new Set<string>();

const list = (value: unknown): JsonRecord[] => (Array.isArray(value) ? (value as JsonRecord[]) : []);

/** One open draft: its account, candidates, preview and the actions on them. */
export function DraftView({ draftId, onBack }: { draftId: string; onBack: () => void }) {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const { matterId } = workspace;
  const draft = useDraft(matterId, draftId);
  const reloadList = useReloadDraftList(matterId);
  const types = useMemo(() => eventTypesOf(workspace.track), [workspace.track]);
  const [running, setRunning] = useState<Action | null>(null);
  const runningRef = useRef(false);
  const [preview, setPreview] = useState<JsonRecord | null>(null);
  const [invalid, setInvalid] = useState<ReadonlySet<number>>(new Set());
  const [extractFailure, setExtractFailure] = useState<unknown>(null);

  const current = draft.data;
  const version = Number(current?.version ?? 0);
  const candidates = list(current?.candidates);
  const extracted = current?.extracted !== null && current?.extracted !== undefined;

  const run = async (action: Action, work: () => Promise<void>) => {
    if (runningRef.current) return;
    runningRef.current = true;
    setRunning(action);
    try {
      await work();
    } finally {
      runningRef.current = false;
      setRunning(null);
    }
  };
  const show = (answer: JsonRecord) => {
    draft.replace(answer);
    setPreview(null);
    setInvalid(new Set());
  };
  const afterClosing = async () => {
    await reloadList();
    await workspace.reload();
    workspace.reloadSnapshot();
  };

  const extract = () =>
    run('extract', async () => {
      try {
        show(await api.main.intakeDrafts.extract<JsonRecord>(matterId, draftId, version));
        setExtractFailure(null);
      } catch (error) {
        setExtractFailure(error);
        toast.error(errorText(error, '抽取失败，请重试'));
      }
    });
  const remove = (index: number) =>
    run('remove', async () => {
      try {
        show(await api.main.intakeDrafts.patch<JsonRecord>(matterId, draftId, { version, candidates: candidates.filter((_, i) => i !== index) }));
      } catch (error) {
        toast.error(errorText(error, '删除失败，请重试'));
      }
    });
  const showPreview = () =>
    run('preview', async () => {
      try {
        setPreview(await api.main.intakeDrafts.preview<JsonRecord>(matterId, draftId));
      } catch (error) {
        const index = invalidCandidateIndex(error);
        if (index === null) {
          toast.error(errorText(error, '预览失败，请重试'));
          return;
        }
        setInvalid((marked) => new Set([...marked, index]));
        toast.warn(INVALID_EVIDENCE);
      }
    });
  const confirm = () =>
    run('confirm', async () => {
      if (!preview) return;
      try {
        const answer = await api.main.intakeDrafts.confirm<JsonRecord>(matterId, draftId, {
          version: Number(preview.version),
          previewToken: String(preview.previewToken),
        });
        const created = newDeadlineCount(preview);
        show(answer);
        toast.success(`已建档 · 新增 ${created} 项期限`);
        await afterClosing();
      } catch (error) {
        toast.error(errorText(error, '确认失败，请重试'));
      }
    });
  const discard = () =>
    run('discard', async () => {
      try {
        show(await api.main.intakeDrafts.discard<JsonRecord>(matterId, draftId, version));
        toast.success('已放弃本次案情草稿');
        await afterClosing();
      } catch (error) {
        toast.error(errorText(error, '放弃失败，请重试'));
      }
    });

  // A draft not yet read is read as soon as it opens, once per draft.
  const needsExtraction = current?.status === 'draft' && !extracted;
  useEffect(() => {
    if (!needsExtraction || autoExtracted.has(draftId)) return;
    autoExtracted.add(draftId);
    void extract();
    // Runs once per draft, when it first shows unread; `extract` reads the current version.
  }, [needsExtraction, draftId]);

  const busy = running !== null;
  return (
    <Stack gap="md" aria-label="案情建档">
      <Group justify="space-between">
        <Text fw={600}>案情建档</Text>
        <Button size="xs" variant="subtle" disabled={busy} onClick={onBack}>
          全部草稿
        </Button>
      </Group>
      {draft.isPending ? (
        <Group gap="xs">
          <Loader size="xs" />
          <Text size="sm">正在加载草稿…</Text>
        </Group>
      ) : draft.isError ? (
        <Group gap="sm">
          <Text size="sm" c="red">
            {isApiError(draft.error) && draft.error.status === 404 ? '草稿不存在' : errorText(draft.error, '草稿加载失败')}
          </Text>
          <Button size="xs" variant="subtle" onClick={() => void draft.refetch()}>
            重试
          </Button>
        </Group>
      ) : current?.status === 'confirmed' ? (
        <Text size="sm">该草稿已确认</Text>
      ) : current?.status === 'discarded' ? (
        <Text size="sm">该草稿已放弃</Text>
      ) : (
        <>
          {extracted ? (
            <Stack gap="sm">
              <Card withBorder padding="sm">
                <Text size="xs" c="dimmed">
                  案情原文
                </Text>
                <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
                  {String(current?.sourceText ?? '')}
                </Text>
              </Card>
              <Text fw={500}>抽取到 {candidates.length} 条候选事件</Text>
              {candidates.length === 0 && (
                <Text size="sm" c="dimmed">
                  没有识别出可记录的事件，可放弃后重新说案情。
                </Text>
              )}
              {candidates.map((candidate, index) => (
                <CandidateCard
                  key={String(candidate.itemKey ?? index)}
                  view={candidateView(candidate, types)}
                  invalid={invalid.has(index)}
                  removable={!preview && !busy}
                  onRemove={() => void remove(index)}
                />
              ))}
              {preview && <PreviewBlock preview={preview} />}
            </Stack>
          ) : running === 'extract' ? (
            <Group gap="xs">
              <Loader size="xs" />
              <Text size="sm">AI 正在从案情原文抽取事件…</Text>
            </Group>
          ) : (
            <NotExtracted failure={extractFailure} busy={busy} onExtract={() => void extract()} />
          )}
          <Group justify="space-between">
            <Button variant="subtle" color="red" disabled={busy} onClick={() => void discard()}>
              {running === 'discard' ? '放弃中…' : '放弃本次草稿'}
            </Button>
            {preview ? (
              <Group gap="sm">
                <Button variant="default" disabled={busy} onClick={() => setPreview(null)}>
                  返回修改
                </Button>
                <Button disabled={busy || !extracted} onClick={() => void confirm()}>
                  {running === 'confirm' ? '确认中…' : '确认建档'}
                </Button>
              </Group>
            ) : (
              <Group gap="sm">
                <Button variant="default" disabled={busy || !extracted} onClick={() => void extract()}>
                  {running === 'extract' ? '抽取中…' : '重新抽取'}
                </Button>
                <Button disabled={busy || !extracted || candidates.length === 0} onClick={() => void showPreview()}>
                  {running === 'preview' ? '预览中…' : '预览期限'}
                </Button>
              </Group>
            )}
          </Group>
        </>
      )}
    </Stack>
  );
}

function NotExtracted({ failure, busy, onExtract }: { failure: unknown; busy: boolean; onExtract: () => void }) {
  const unsupported = isApiError(failure) && failure.code === 'TRACK_UNSUPPORTED';
  return (
    <Stack gap="xs">
      {unsupported ? (
        <Alert color="yellow" title="这条程序线服务端还没建模">
          案件已创建，案情原文也已保存；等程序线上线后再回来抽取事件和期限。
        </Alert>
      ) : (
        <Text size="sm" c={failure ? 'red' : 'dimmed'}>
          {failure ? errorText(failure, '抽取失败') : '还没有抽取结果'}
        </Text>
      )}
      <Group>
        <Button size="xs" variant="light" disabled={busy} onClick={onExtract}>
          重新抽取
        </Button>
      </Group>
    </Stack>
  );
}

function CandidateCard({ view, invalid, removable, onRemove }: { view: CandidateView; invalid: boolean; removable: boolean; onRemove: () => void }) {
  return (
    <Card withBorder padding="sm" aria-label={view.name}>
      <Group justify="space-between" wrap="nowrap">
        <Group gap="sm">
          <Text fw={500}>{view.name}</Text>
          {view.date ? <Text size="sm">{view.date}</Text> : <Badge color="red" variant="light">缺日期</Badge>}
        </Group>
        {removable && (
          <Button size="compact-xs" variant="subtle" color="red" onClick={onRemove}>
            删除候选
          </Button>
        )}
      </Group>
      {view.facts.map((fact) => (
        <Text key={fact.label} size="sm">
          <Text span c="dimmed">
            {fact.label}：
          </Text>
          {fact.value}
        </Text>
      ))}
      {view.quotes.map((quote) => (
        <Text key={quote} size="xs" c="dimmed">
          「{quote}」
        </Text>
      ))}
      {view.issues.map((issue) => (
        <Text key={issue} size="xs" c="orange">
          {issue}
        </Text>
      ))}
      {invalid && (
        <Text size="xs" c="red">
          {INVALID_EVIDENCE}
        </Text>
      )}
    </Card>
  );
}

function PreviewBlock({ preview }: { preview: JsonRecord }) {
  const entries = list((preview.summary as JsonRecord | undefined)?.entries);
  return (
    <Card withBorder padding="sm" aria-label="期限预览">
      <Text fw={500}>确认后将产生的变化 · {newDeadlineCount(preview)} 项新增期限</Text>
      {entries.length === 0 ? (
        <Text size="sm" c="dimmed">
          没有会变化的期限任务
        </Text>
      ) : (
        entries.map((entry, index) => (
          <Stack key={`${String(entry.taskId)}-${index}`} gap={0} mt={6}>
            <Text size="sm">
              <Text span fw={500}>
                {actionLabels[String(entry.action)] ?? String(entry.action)}
              </Text>{' '}
              {String(entry.title ?? '')}
            </Text>
            <Text size="xs" c="dimmed">
              {(shortDate(entry.dueAt) || '日期待定') + (entry.note ? ` · ${String(entry.note)}` : '')}
            </Text>
          </Stack>
        ))
      )}
    </Card>
  );
}
