import { Badge, Button, Drawer, Group, Stack, Text, Title } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { useServices } from '../../../../../session/services';
import { useCaseWorkspace } from '../../workspaceState';
import { analysisErrorText, isFinal, type Material, type MaterialRow } from './materialModel';

const keyLabels: Record<string, string> = {
  parties: '当事人', party: '当事人', amounts: '金额', amount: '金额', dates: '日期', date: '日期', places: '地点',
  place: '地点', subject: '标的', subjects: '标的', claims: '诉求', claim: '诉求', obligations: '义务', rights: '权利',
  terms: '条款', facts: '事实', evidence: '证据', contacts: '联系方式', identifiers: '证件 / 编号', courts: '法院', court: '法院',
};

const drawerLabels = { awaiting_ocr: '等待识别', processing: '解析中', completed: '已解析', failed: '解析失败' } as const;

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function firstText(record: JsonRecord, names: readonly string[]): string {
  for (const name of names) {
    const value = textOf(record[name]).trim();
    if (value !== '') return value;
  }
  return '';
}

/** A notable clause as one line: a text, or an object's title and explanation. */
export function clauseLine(clause: unknown): string {
  if (typeof clause === 'string') return clause.trim();
  if (clause === null || typeof clause !== 'object') return '';
  const record = clause as JsonRecord;
  return [firstText(record, ['title', 'clause', 'name']), firstText(record, ['text', 'note', 'reason', 'summary'])]
    .filter((part) => part !== '')
    .join('：');
}

interface Overview {
  keyElements: [string, string][];
  timeline: string[];
  clauses: string[];
}

export function readOverview(overview: unknown): Overview {
  const record = overview !== null && typeof overview === 'object' ? (overview as JsonRecord) : {};
  const elements = record.keyElements !== null && typeof record.keyElements === 'object' ? (record.keyElements as JsonRecord) : {};
  const keyElements: [string, string][] = Object.entries(elements)
    .map(([key, items]): [string, string] => [
      keyLabels[key] ?? '其他',
      (Array.isArray(items) ? items : []).map((item) => textOf((item as JsonRecord | null)?.text)).filter((t) => t !== '').join('；'),
    ])
    .filter(([, line]) => line !== '');
  const timeline = (Array.isArray(record.timeline) ? record.timeline : [])
    .map((item) => item as JsonRecord)
    .filter((item) => textOf(item.text) !== '')
    .map((item) => (textOf(item.date) ? `${textOf(item.date)} · ${textOf(item.text)}` : textOf(item.text)));
  const clauses = (Array.isArray(record.notableClauses) ? record.notableClauses : []).map(clauseLine).filter((line) => line !== '');
  return { keyElements, timeline, clauses };
}

/** The detail of one row: summary, key elements, timeline, notable clauses and the full text. */
export function MaterialDrawer({ row, onClose, onDownload }: { row: MaterialRow | null; onClose: () => void; onDownload: (m: Material) => void }) {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const cloud = row?.cloud ?? null;
  const [overview, setOverview] = useState<Overview | null>(null);
  const [fullText, setFullText] = useState<string | null>(null);
  const [textError, setTextError] = useState<string | null>(null);
  const [copied, setCopied] = useState<string | null>(null);

  useEffect(() => {
    setOverview(null);
    setFullText(null);
    setTextError(null);
    setCopied(null);
    if (!cloud || cloud.analysisStatus !== 'completed') return;
    let alive = true;
    api.main.materials.get<JsonRecord>(cloud.id).then((answer) => alive && setOverview(readOverview(answer.overview))).catch(() => undefined);
    api.main.materials
      .text<JsonRecord>(cloud.id)
      .then((answer) => alive && setFullText(textOf(answer.text)))
      .catch((err: unknown) => alive && setTextError(errorText(err, '全文还没准备好')));
    return () => {
      alive = false;
    };
  }, [api, cloud]);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(fullText ?? '');
      setCopied('全文已复制');
    } catch {
      setCopied('复制失败，请手动选择文本');
    }
  };

  return (
    <Drawer opened={row !== null} onClose={onClose} position="right" size="lg" title={row?.name ?? ''}>
      {row && (
        <Stack gap="md" data-testid="material-drawer">
          <Group gap={4}>
            <Badge variant="outline">{row.place}</Badge>
            <Badge variant="light" color="gray">{row.category}</Badge>
            {cloud && <Badge variant="light">{drawerLabels[cloud.analysisStatus]}</Badge>}
            <Text size="xs" c="dimmed">{row.size} · {row.time}</Text>
          </Group>
          <Group gap="xs">
            {row.local && <Button size="xs" variant="default" onClick={() => void workspace.openFile(row.local!.relativePath)}>打开本机文件</Button>}
            {cloud && <Button size="xs" variant="default" onClick={() => onDownload(cloud)}>下载</Button>}
            {fullText !== null && <Button size="xs" variant="default" onClick={() => void copy()}>复制全文</Button>}
            {copied && <Text size="xs" c="dimmed">{copied}</Text>}
          </Group>
          {cloud?.summary && (
            <Stack gap={4}>
              <Title order={6}>摘要</Title>
              <Text size="sm">{cloud.summary}</Text>
            </Stack>
          )}
          {overview && overview.keyElements.length > 0 && (
            <Stack gap={4}>
              <Title order={6}>关键要素</Title>
              {overview.keyElements.map(([label, line]) => <Text key={label + line} size="sm">{label}：{line}</Text>)}
            </Stack>
          )}
          {overview && overview.timeline.length > 0 && (
            <Stack gap={4}>
              <Title order={6}>时间线</Title>
              {overview.timeline.map((line, k) => <Text key={k} size="sm">{line}</Text>)}
            </Stack>
          )}
          {overview && overview.clauses.length > 0 && (
            <Stack gap={4}>
              <Title order={6}>值得注意的条款</Title>
              {overview.clauses.map((line, k) => <Text key={k} size="sm">{line}</Text>)}
            </Stack>
          )}
          <Stack gap={4}>
            <Title order={6}>全文</Title>
            {!cloud ? (
              <Text size="sm" c="dimmed">本机文件还没上传，上传归档后才有解析全文。</Text>
            ) : cloud.analysisStatus === 'failed' ? (
              <Text size="sm" c="red">{analysisErrorText(cloud.analysisError)}，可在材料列表里重新解析</Text>
            ) : !isFinal(cloud.analysisStatus) ? (
              <Text size="sm" c="dimmed">正在识别与解析，完成后这里显示全文。</Text>
            ) : textError ? (
              <Text size="sm" c="red">{textError}</Text>
            ) : fullText === null ? (
              <Text size="sm" c="dimmed">读取全文…</Text>
            ) : fullText === '' ? (
              <Text size="sm" c="dimmed">（服务端没有解析出文字）</Text>
            ) : (
              <Text size="sm" style={{ whiteSpace: 'pre-wrap' }} data-testid="material-text">{fullText}</Text>
            )}
          </Stack>
        </Stack>
      )}
    </Drawer>
  );
}
