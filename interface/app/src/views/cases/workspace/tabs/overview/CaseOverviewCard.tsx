import { ActionIcon, Badge, Button, Group, Loader, Menu, Stack, Text, Tooltip } from '@mantine/core';
import { IconDots } from '@tabler/icons-react';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useState } from 'react';
import { toast, useServices } from '../../../../../frame';
import { shortDateTime } from '../../../../../frame/cases/dates';
import { text } from '../../../../../frame/cases/snapshot';
import { ExportMenuItems, ExportProgress } from '../../../../../frame/export-menu';
import { useCaseWorkspace } from '../../workspaceState';
import { AdoptedConclusions } from './AdoptedConclusions';
import { OverviewParagraph } from './OverviewParagraph';
import { evidenceLine, orderedParagraphs, withoutMarkers } from './overviewText';
import { OverviewVersionsDialog } from './OverviewVersionsDialog';
import { useCaseOverview } from './useCaseOverview';

const list = (value: unknown): JsonRecord[] => (Array.isArray(value) ? (value as JsonRecord[]) : []);

async function copyText(value: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(value);
    return true;
  } catch {
    return false;
  }
}

/** "案情概览": the generated overview with its paragraphs, issues, versions and adopted conclusions. */
export function CaseOverviewCard() {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const { matterId } = workspace;
  const { answer, loading, error, busy, regenerate, patchParagraph, restore } = useCaseOverview(matterId);
  const [unfolded, setUnfolded] = useState(false);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const overview = answer?.overview ?? null;
  const status = text(overview?.status);
  const generating = status === 'generating';
  const paragraphs = orderedParagraphs(list(overview?.paragraphs));
  const patchable = overview !== null && !generating;
  const summary = paragraphs.find((p) => p.key === 'summary');
  const rest = paragraphs.filter((p) => p !== summary);
  const issues = list(overview?.issues);
  const missingFacts = Array.isArray(overview?.missingFacts) ? (overview.missingFacts as unknown[]).map((f) => withoutMarkers(f)) : [];
  const evidence = list(overview?.evidenceMap);
  const title = `${workspace.item.name || '案件'} · 案情概览`;

  const copyMarkdown = async () => {
    let markdown = '';
    let notice = '已复制概览 Markdown';
    try {
      markdown = text((await api.main.overview.markdown(matterId)).markdown);
    } catch (err) {
      notice = errorText(err, '导出失败');
    }
    if (await copyText(markdown)) toast.success(notice);
    else toast.error('复制失败，请手动选择文本复制');
  };

  const paragraphProps = { patchable, busy, onPatch: patchParagraph };
  const empty = overview === null || (generating && paragraphs.length === 0);

  return (
    <section className="workspace-card" aria-label="案情概览">
      <Group justify="space-between" mb="xs">
        <Group gap={6}>
          <Text fw={600}>案情概览</Text>
          {answer?.stale && <Badge size="xs" color="orange" variant="light">材料已更新</Badge>}
          {status === 'failed' && <Badge size="xs" color="red" variant="light">生成失败</Badge>}
        </Group>
        <Group gap="xs">
          {text(overview?.generatedAt) && <Text size="xs" c="dimmed">{shortDateTime(overview?.generatedAt)} 生成</Text>}
          <Button size="compact-sm" variant="default" disabled={generating || loading || busy} onClick={() => void regenerate()}>
            {generating ? '生成中' : '重新生成'}
          </Button>
          <Menu position="bottom-end" withinPortal>
            <Menu.Target>
              <ActionIcon variant="subtle" aria-label="概览更多操作">
                <IconDots size={16} />
              </ActionIcon>
            </Menu.Target>
            <Menu.Dropdown>
              <Menu.Item disabled={!overview} onClick={() => setVersionsOpen(true)}>
                版本历史{overview?.currentVersionNo != null ? ` · ${String(overview.currentVersionNo)}` : ''}
              </Menu.Item>
              <Menu.Item disabled={!overview} onClick={() => void copyMarkdown()}>
                复制 Markdown
              </Menu.Item>
              <ExportMenuItems
                title={title}
                targetDir={workspace.item.sourcePath}
                disabled={!overview}
                getMarkdown={async () => text((await api.main.overview.markdown(matterId)).markdown)}
              />
            </Menu.Dropdown>
          </Menu>
        </Group>
      </Group>
      <ExportProgress />
      {error ? (
        <Text size="sm" c="red" mb="xs">{error}</Text>
      ) : (
        status === 'failed' && (
          <Tooltip label={text(overview?.error) || '生成失败'}>
            <Text size="sm" c="red" mb="xs">生成失败，请重试</Text>
          </Tooltip>
        )
      )}
      {empty ? (
        generating || loading ? (
          <Group gap="xs" py="sm">
            <Loader size="xs" />
            <Text size="sm" c="dimmed">{generating ? '正在根据案件材料生成概览…' : '加载中…'}</Text>
          </Group>
        ) : (
          <Stack gap="xs" py="sm" align="flex-start">
            <Text size="sm" c="dimmed">还没有材料。归入材料并完成识别后自动生成。</Text>
            <Button size="compact-sm" variant="default" onClick={() => workspace.openTab('files')}>
              去材料页
            </Button>
          </Stack>
        )
      ) : (
        <Stack gap={4}>
          {summary && <OverviewParagraph paragraph={summary} {...paragraphProps} />}
          {issues.length > 0 && (
            <div className="workspace-row">
              <Text size="sm" fw={600}>争议焦点 {issues.length}</Text>
              {issues.map((issue, index) => (
                <div key={text(issue.id) || index}>
                  <Text size="sm">
                    {index + 1}. {withoutMarkers(issue.title)}
                  </Text>
                  <Text size="xs" c="dimmed">{withoutMarkers(issue.text)}</Text>
                  {evidence
                    .filter((e) => text(e.issueId) === text(issue.id))
                    .map((e) => evidenceLine(e))
                    .filter((line): line is string => line !== null)
                    .map((line, i) => (
                      <Text key={i} size="xs">{line}</Text>
                    ))}
                </div>
              ))}
            </div>
          )}
          {missingFacts.length > 0 && (
            <div className="workspace-row">
              <Text size="sm" fw={600}>待补事实 {missingFacts.length}</Text>
              {missingFacts.map((fact, index) => (
                <Text key={index} size="sm">{fact}</Text>
              ))}
            </div>
          )}
          {rest.length > 0 && (
            <Button variant="subtle" size="compact-sm" onClick={() => setUnfolded((u) => !u)} style={{ alignSelf: 'flex-start' }}>
              {unfolded ? '收起' : `展开${rest.map((p) => text(p.title)).join(' / ')}`}
            </Button>
          )}
          {unfolded && rest.map((p) => <OverviewParagraph key={text(p.sourceId) || text(p.key)} paragraph={p} {...paragraphProps} />)}
        </Stack>
      )}
      <AdoptedConclusions matterId={matterId} />
      <OverviewVersionsDialog
        opened={versionsOpen}
        matterId={matterId}
        currentVersionNo={typeof overview?.currentVersionNo === 'number' ? overview.currentVersionNo : null}
        onClose={() => setVersionsOpen(false)}
        onRestore={async (no) => {
          const ok = await restore(no);
          if (ok) setVersionsOpen(false);
          return ok;
        }}
      />
    </section>
  );
}
