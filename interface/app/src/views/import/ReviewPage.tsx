import { Alert, Button, Group, List, Paper, Progress, SimpleGrid, Stack, Text, Title, Tooltip } from '@mantine/core';
import type { CaseListItem } from '../../frame';
import type { CaseCandidate, ScanResult } from '../../host';
import { CandidateTable } from './CandidateTable';
import { reviewCounts, scanSummary, type CandidateEdit, type LinkChoices } from './importModel';

export interface ReviewPageProps {
  scan: ScanResult;
  creating: boolean;
  error: string | null;
  activeId: string | null;
  matchable: ReadonlyMap<string, CaseListItem>;
  linkChoices: LinkChoices;
  browserMode: boolean;
  onActivate: (id: string) => void;
  onEdit: (id: string, edit: CandidateEdit) => void;
  onToggleAll: () => void;
  onLinkChoice: (id: string, linked: boolean) => void;
  onRescan: () => void;
  onCreate: () => void;
}

/** "确认要创建的案件": the scan's summary, the candidates, the evidence of one, and the action bar. */
export function ReviewPage(props: ReviewPageProps) {
  const { scan, creating, error } = props;
  const summary = scanSummary(scan);
  const counts = reviewCounts(scan.candidates, props.matchable, props.linkChoices);
  const active = scan.candidates.find((candidate) => candidate.id === props.activeId) ?? scan.candidates[0] ?? null;
  const canCreate = counts.selected > 0 && counts.missingRole === 0 && counts.unnamed === 0 && !creating;
  const hint =
    counts.unnamed > 0
      ? `${counts.unnamed} 个案件名称为空`
      : counts.missingRole > 0
        ? `${counts.missingRole} 个案件还没选代理角色`
        : '案件名、类型与角色会创建到云端；文件留在本机，不上传。';

  return (
    <div className="view import-view">
      <Group justify="space-between" align="flex-start" mb="md" wrap="nowrap">
        <Stack gap={2} style={{ minWidth: 0 }}>
          <Text size="xs" c="dimmed">
            导入中心 / 扫描结果
          </Text>
          <Title order={3}>确认要创建的案件</Title>
          <Tooltip label={scan.rootPath} openDelay={300}>
            <Text size="sm" c="dimmed" truncate data-testid="import-root">
              {scan.rootPath}
            </Text>
          </Tooltip>
        </Stack>
        <Button variant="default" disabled={creating} onClick={props.onRescan}>
          重新选择
        </Button>
      </Group>
      {props.browserMode && (
        <Alert variant="light" color="yellow" py="xs" mb="md" role="note">
          浏览器模式：以下是演示数据，不是你电脑上的文件夹。
        </Alert>
      )}

      <Paper component="section" aria-label="扫描摘要" withBorder radius="md" p="md" mb="md">
        <SimpleGrid cols={4}>
          {(
            [
              ['识别案件', summary.total],
              ['可直接创建', summary.ready],
              ['需要确认', summary.review],
              ['建议排除', summary.excluded],
            ] as const
          ).map(([label, value]) => (
            <Stack key={label} gap={0}>
              <Text size="xs" c="dimmed">
                {label}
              </Text>
              <Text fw={700} size="xl">
                {value}
              </Text>
            </Stack>
          ))}
        </SimpleGrid>
        <Text size="xs" c="dimmed" mt="xs">
          {summary.line}
        </Text>
      </Paper>

      <div className="import-review">
        <Paper component="section" aria-label="案件候选" withBorder radius="md" p="md" className="import-candidates">
          <Group justify="space-between" mb="xs">
            <Group gap="xs">
              <Text fw={600}>案件候选</Text>
              <Text size="sm" c="dimmed">
                已选择 {counts.selected} 项
              </Text>
            </Group>
            <Text size="xs" c="dimmed">
              选择案件可查看识别依据
            </Text>
          </Group>
          {scan.candidates.length === 0 ? (
            <Text size="sm" c="dimmed">
              这个文件夹下没有识别出案件文件夹，换一个根文件夹试试。
            </Text>
          ) : (
            <CandidateTable
              candidates={scan.candidates}
              matchable={props.matchable}
              linkChoices={props.linkChoices}
              disabled={creating}
              activeId={active?.id ?? null}
              onActivate={props.onActivate}
              onEdit={props.onEdit}
              onToggleAll={props.onToggleAll}
              onLinkChoice={props.onLinkChoice}
            />
          )}
        </Paper>
        {active && <EvidencePanel candidate={active} />}
      </div>

      <Paper withBorder radius="md" p="md" mt="md" className="import-actions">
        <Group justify="space-between" wrap="nowrap">
          <Stack gap={2}>
            <Text fw={600}>将创建 {counts.selected} 个案件</Text>
            <Text size="sm" c={counts.missingRole > 0 || counts.unnamed > 0 ? 'orange' : 'dimmed'} data-testid="import-hint">
              {hint}
            </Text>
          </Stack>
          <Button disabled={!canCreate} onClick={props.onCreate}>
            {creating ? '正在创建' : `确认并创建 ${counts.selected} 个案件`}
          </Button>
        </Group>
        {error && (
          <Alert color="red" variant="light" role="alert" mt="sm">
            {error}
          </Alert>
        )}
      </Paper>
    </div>
  );
}

function EvidencePanel({ candidate }: { candidate: CaseCandidate }) {
  return (
    <Paper component="aside" aria-label="识别依据" withBorder radius="md" p="md" className="import-evidence">
      <Stack gap="sm">
        <Stack gap={0}>
          <Text size="xs" c="dimmed">
            识别依据
          </Text>
          <Text fw={600}>{candidate.suggestedName || candidate.folderName}</Text>
        </Stack>
        <Stack gap={4}>
          <Group justify="space-between">
            <Text size="sm">识别可信度</Text>
            <Text size="sm" fw={600}>
              {candidate.confidence}%
            </Text>
          </Group>
          <Progress value={Math.min(100, candidate.confidence)} aria-label="识别可信度" />
        </Stack>
        <Stack gap={4}>
          <Text size="sm" fw={500}>
            判断理由
          </Text>
          <List size="sm" spacing={2}>
            {candidate.reasons.map((reason, index) => (
              <List.Item key={index}>{reason}</List.Item>
            ))}
          </List>
        </Stack>
        <Stack gap={4}>
          <Text size="sm" fw={500}>
            文件样本
          </Text>
          <List size="sm" spacing={2}>
            {candidate.sampleFiles.map((file, index) => (
              <List.Item key={index}>{file}</List.Item>
            ))}
          </List>
        </Stack>
        <Text size="xs" c="dimmed">
          只建立案件索引，不修改这个文件夹。
        </Text>
      </Stack>
    </Paper>
  );
}
