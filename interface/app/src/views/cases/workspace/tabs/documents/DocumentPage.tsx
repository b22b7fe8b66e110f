import { ActionIcon, Alert, Badge, Button, Group, Loader, Menu, Stack, Text, Title, Tooltip } from '@mantine/core';
import { IconArrowLeft, IconDots } from '@tabler/icons-react';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTenantKey } from '../../../../../session/queries';
import { useServices } from '../../../../../session/services';
import { ExportMenuItems, ExportProgress } from '../../../../../frame/export-menu';
import { ConfirmDialog } from '../../../../../ui/dialogs/ConfirmDialog';
import { toast } from '../../../../../ui/toasts/toasts';
import { failureLabel, formLabels, renderModeLabels, stanceLabels, statusLabels, statusMoves } from './codes';
import { InstructionDialog, RenameDialog } from './DocumentDialogs';
import { documentPlainText, isRunActive, isUntouched, runStatusText, sectionLabels, type DocumentView, type Section } from './model';
import { ReviewDialog } from './ReviewDialog';
import { SectionArticle } from './SectionArticle';
import { useDocumentPage } from './useDocumentPage';
import { VersionsDialog } from './VersionsDialog';

const statusColors: Record<string, string> = { draft: 'gray', reviewing: 'orange', approved: 'green', issued: 'blue' };

const str = (value: unknown, fallback = '') => (typeof value === 'string' ? value : fallback);

interface DocumentPageProps {
  documentId: string;
  /** The case folder that exports are saved into; null saves into the downloads folder. */
  folder: string | null;
  onBack: () => void;
}

/** One document: its sections, the drafting run, status, layout, versions and export. */
export function DocumentPage({ documentId, folder, onBack }: DocumentPageProps) {
  const { api } = useServices();
  const page = useDocumentPage(documentId);
  const { view, stream } = page;
  const [dialog, setDialog] = useState<null | 'redraft' | 'rename' | 'versions' | 'lossy'>(null);
  const [revising, setRevising] = useState<Section | null>(null);
  const [busy, setBusy] = useState(false);
  const [reviewSaving, setReviewSaving] = useState(false);

  const doc = view?.document ?? ({} as JsonRecord);
  const status = str(doc.status, 'draft');
  const runActive = isRunActive(view);
  const sections = view?.version.sections ?? [];
  // The template's definition gives the field labels; cached per template and version, and a
  // failed fetch leaves the common labels in place until the next open asks again.
  const tenantKey = useTenantKey();
  const templateId = str(doc.templateId);
  const templateQuery = useQuery({
    queryKey: tenantKey('documentTemplate', templateId, doc.templateVersion ?? null),
    queryFn: () => api.main.documentTemplates.get<JsonRecord>(templateId),
    enabled: templateId !== '',
    staleTime: Infinity,
    retry: false,
  });
  const activeDefinition = (templateQuery.data?.definition as JsonRecord | undefined) ?? null;

  const act = async (action: () => Promise<boolean>) => {
    setBusy(true);
    try {
      return await action();
    } finally {
      setBusy(false);
    }
  };
  const version = doc.version as number | string;

  const moveStatus = (to: string) => void act(() => page.change(() => api.main.documents.changeStatus<DocumentView>(documentId, { version, status: to }), '状态流转失败'));
  const convert = (acknowledgeLoss: boolean) =>
    void act(async () => {
      const to = doc.renderMode === 'elements' ? 'narrative' : 'elements';
      try {
        const next = await api.main.documents.convert<DocumentView>(documentId, acknowledgeLoss ? { version, to, acknowledgeLoss: true } : { version, to });
        await page.reload();
        setDialog(null);
        return Boolean(next);
      } catch (err) {
        if ((err as { code?: string }).code === 'CONVERSION_LOSSY') setDialog('lossy');
        else page.setError(errorText(err, '转换失败'));
        return false;
      }
    });
  const copyMarkdown = async () => {
    let textToCopy: string;
    let notice: () => void;
    try {
      textToCopy = (await api.main.documents.markdown<{ markdown: string }>(documentId)).markdown;
      notice = () => toast.success('已复制 Markdown 全文');
    } catch (err) {
      textToCopy = documentPlainText(sections);
      notice = () => toast.info(errorText(err, '服务端渲染失败，已复制纯文本'));
    }
    try {
      await navigator.clipboard.writeText(textToCopy);
      notice();
    } catch {
      toast.error('复制失败，请手动选择文本复制');
    }
  };

  if (!view) {
    return (
      <Stack gap="sm">
        <Button variant="subtle" leftSection={<IconArrowLeft size={16} />} onClick={onBack} w="fit-content">
          全部文书
        </Button>
        {page.error ? <Alert color="red">{page.error}</Alert> : <Text c="dimmed">加载文书…</Text>}
      </Stack>
    );
  }

  const moves = statusMoves[status] ?? [];
  const otherMode = doc.renderMode === 'elements' ? 'narrative' : 'elements';
  const streamingKeys = Object.keys(stream.streaming).filter((key) => !sections.some((s) => s.key === key));
  const canRedraft = status === 'draft' || status === 'reviewing';
  const untouched = isUntouched(view);

  return (
    <Stack gap="md" className="document-page">
      <Group justify="space-between" align="flex-start" wrap="nowrap">
        <Stack gap={4}>
          <Button variant="subtle" size="compact-sm" leftSection={<IconArrowLeft size={16} />} onClick={onBack} w="fit-content">
            全部文书
          </Button>
          <Title order={3}>{str(doc.title, '文书')}</Title>
          <Group gap="xs">
            <Text size="sm" c="dimmed">
              {(stanceLabels[str(doc.stance)] ?? '') + ' · ' + (str(doc.formLabel) || formLabels[str(doc.form)] || '其他文书') + ' · ' + (renderModeLabels[str(doc.renderMode)] ?? '') + ' · 第 ' + view.version.versionNo + ' 版'}
            </Text>
            <Badge color={statusColors[status]} variant={status === 'draft' ? 'outline' : 'light'}>
              {statusLabels[status] ?? status}
            </Badge>
          </Group>
        </Stack>
        <Group gap="xs" wrap="nowrap">
          {runActive ? (
            <Group gap={6}>
              <Loader size="xs" />
              <Text size="sm">{runStatusText(stream)}</Text>
            </Group>
          ) : view.drafting?.status === 'failed' ? (
            <Tooltip label={view.drafting.error?.code ?? ''}>
              <Text size="sm" c="red">
                {failureLabel(view.drafting.error?.code)}
              </Text>
            </Tooltip>
          ) : null}
          {runActive ? (
            <Button variant="default" onClick={() => void page.stop()}>
              停止
            </Button>
          ) : (
            <Tooltip label="已定稿的文书不能重新起草，先退回草稿" disabled={canRedraft}>
              <Button
                disabled={!canRedraft || busy}
                onClick={() => (untouched ? void act(() => page.startRun()) : setDialog('redraft'))}
              >
                {untouched ? '开始起草' : '重新起草'}
              </Button>
            </Tooltip>
          )}
          <Menu position="bottom-end" withinPortal>
            <Menu.Target>
              <ActionIcon variant="subtle" aria-label="更多操作" title="更多操作">
                <IconDots size={18} />
              </ActionIcon>
            </Menu.Target>
            <Menu.Dropdown>
              {moves.map((to) => (
                <Menu.Item key={to} disabled={runActive || busy} onClick={() => moveStatus(to)}>
                  {to === 'draft' ? '退回草稿' : '标记为' + statusLabels[to]}
                </Menu.Item>
              ))}
              {moves.length > 0 && <Menu.Divider />}
              <Menu.Item disabled={runActive || busy} onClick={() => convert(false)}>
                {'转为' + renderModeLabels[otherMode]}
              </Menu.Item>
              <Menu.Item onClick={() => setDialog('versions')}>{'版本历史 · ' + view.version.versionNo}</Menu.Item>
              <Menu.Item disabled={sections.length === 0} onClick={() => void copyMarkdown()}>
                复制 Markdown
              </Menu.Item>
              <ExportMenuItems
                title={str(doc.title, '文书')}
                targetDir={folder}
                disabled={sections.length === 0}
                getMarkdown={async () => (await api.main.documents.markdown<{ markdown: string }>(documentId)).markdown}
              />
              <Menu.Item onClick={() => setDialog('rename')}>重命名</Menu.Item>
            </Menu.Dropdown>
          </Menu>
        </Group>
      </Group>

      <ExportProgress />

      {page.error && (
        <Alert color="red" variant="light" role="alert" withCloseButton onClose={() => page.setError(null)}>
          {page.error}
        </Alert>
      )}

      {untouched && !runActive ? (
        <Text c="dimmed">模板骨架已建好，还没有起草。点「开始起草」由 AI 按案件材料与法条填写各节。</Text>
      ) : (
        <Stack gap="sm">
          {sections.map((section) => (
            <SectionArticle
              key={section.key}
              section={section}
              labels={sectionLabels(activeDefinition, section.key)}
              streaming={stream.streaming[section.key]}
              runActive={runActive}
              issued={status === 'issued'}
              busy={busy}
              onRevise={() => setRevising(section)}
              onToggleLock={() =>
                void act(() => page.saveSections([{ key: section.key, locked: !section.locked }], (section.locked ? '解锁' : '锁定') + '「' + section.title + '」'))
              }
              onSave={(content) => act(() => page.saveSections([{ key: section.key, content }], '手动编辑「' + section.title + '」'))}
            />
          ))}
          {streamingKeys.map((key) => (
            <SectionArticle
              key={key}
              section={{ key, title: key, content: { kind: 'prose', text: '' }, locked: false }}
              labels={sectionLabels(activeDefinition, key)}
              streaming={stream.streaming[key]}
              runActive
              issued={false}
              busy
              onRevise={() => {}}
              onToggleLock={() => {}}
              onSave={async () => false}
            />
          ))}
        </Stack>
      )}

      <InstructionDialog
        opened={dialog === 'redraft'}
        title="重新起草"
        hint="整篇按案件材料与法条重写；已锁定的分节保留。可以补一句要求，比如「语气更克制」「诉讼请求分三项」。"
        placeholder="补充要求（可留空）"
        confirmLabel="开始起草"
        required={false}
        busy={busy}
        onClose={() => setDialog(null)}
        onSubmit={(text) => void act(() => page.startRun(text || undefined)).then((ok) => ok && setDialog(null))}
      />
      <InstructionDialog
        opened={revising !== null}
        title={'改写「' + (revising?.title ?? '') + '」'}
        hint="只重写这一节，其余分节不动。"
        placeholder="例如：把事实与理由改为按时间顺序陈述，补充合同约定的付款期限"
        confirmLabel="改写"
        required
        busy={busy}
        onClose={() => setRevising(null)}
        onSubmit={(text) => revising && void act(() => page.revise(revising, text)).then((ok) => ok && setRevising(null))}
      />
      <RenameDialog
        opened={dialog === 'rename'}
        initial={str(doc.title)}
        busy={busy}
        onClose={() => setDialog(null)}
        onSubmit={(title) =>
          void act(() => page.change(() => api.main.documents.patch<DocumentView>(documentId, { title, version }), '改名失败')).then((ok) => ok && setDialog(null))
        }
      />
      <VersionsDialog
        opened={dialog === 'versions'}
        documentId={documentId}
        currentVersionNo={view.version.versionNo}
        version={version}
        onRestored={() => void page.reload()}
        onClose={() => setDialog(null)}
      />
      {dialog === 'lossy' && (
        <LossyDialog busy={busy} onCancel={() => setDialog(null)} onConfirm={() => convert(true)} />
      )}
      <ReviewDialog
        title={page.review?.title ?? null}
        review={page.review?.review ?? null}
        runActive={runActive}
        saving={reviewSaving}
        onKeep={page.closeReview}
        onApply={(content, accepted, withdrawn) => {
          const open = page.review;
          if (!open) return;
          if (withdrawn === 0) return page.closeReview();
          setReviewSaving(true);
          void page
            .saveSections([{ key: open.key, content }], '审阅 AI 改写「' + open.title + '」：采用 ' + accepted + ' 处，撤回 ' + withdrawn + ' 处')
            .then((ok) => ok && page.closeReview())
            .finally(() => setReviewSaving(false));
        }}
      />
    </Stack>
  );
}

function LossyDialog({ busy, onCancel, onConfirm }: { busy: boolean; onCancel: () => void; onConfirm: () => void }) {
  return (
    <ConfirmDialog
      opened
      title="转换会丢失手动修改"
      text="要素式与叙述式的结构不同，已经手改过的内容不能完整带过去。继续转换吗？"
      confirmLabel="仍然转换"
      busy={busy}
      onConfirm={onConfirm}
      onClose={onCancel}
    />
  );
}
