import { Group, Loader, Stack, Text, UnstyledButton } from '@mantine/core';
import { IconCheck, IconChevronDown, IconChevronRight } from '@tabler/icons-react';
import { useEffect, useState } from 'react';
import { anchorOf, displayTitle, KIND_LABELS, letterOf, retrievalSummary, type Source } from './sources';

const STEP_LABELS: Readonly<Record<string, string>> = {
  triage: '分析问题，判断领域与争点',
  retrieval: '检索法规与类案',
  reason: '梳理事实与法律适用',
  answer: '撰写回答',
  repair: '校验引用并修正',
};

interface RunTraceProps {
  stages: readonly string[];
  finished: boolean;
  sources: readonly Source[];
  onOpenReferences: () => void;
}

/** The steps a run went through, with the first sources under the retrieval step. */
export function RunTrace({ stages, finished, sources, onOpenReferences }: RunTraceProps) {
  const [open, setOpen] = useState(!finished);
  useEffect(() => setOpen(!finished), [finished]);
  const summary = retrievalSummary(sources);
  return (
    <div className="run-trace">
      <UnstyledButton className="run-trace-head" onClick={() => setOpen((o) => !o)} aria-expanded={open}>
        <Group gap={6}>
          {finished ? <IconCheck size={14} /> : <Loader size={12} />}
          <Text size="xs">{finished ? '检索完成' : '正在分析'}</Text>
          <Text size="xs" c="dimmed">
            已完成 {stages.length} 步分析{summary ? ` · ${summary}` : ''}
          </Text>
          {open ? <IconChevronDown size={12} /> : <IconChevronRight size={12} />}
        </Group>
      </UnstyledButton>
      {open && (
        <Stack gap={4} className="run-trace-body">
          {stages.map((stage, index) => (
            <div key={stage}>
              <Group gap={6}>
                {!finished && index === stages.length - 1 ? <Loader size={10} /> : <IconCheck size={12} />}
                <Text size="xs">{STEP_LABELS[stage] ?? stage}</Text>
              </Group>
              {stage === 'retrieval' &&
                sources.slice(0, 6).map((s) => (
                  <Text key={`${s.sourceId}-${anchorOf(s, sources)}`} size="xs" c="dimmed" pl="lg">
                    {KIND_LABELS[letterOf(s.kind)]} {anchorOf(s, sources).replace(/^[LCM]/, '')} · {displayTitle(s)}
                  </Text>
                ))}
            </div>
          ))}
          {sources.length > 0 && (
            <UnstyledButton onClick={onOpenReferences}>
              <Text size="xs" c="blue">
                {sources.length > 6 ? `还有 ${sources.length - 6} 条，在参考资料中查看全部` : '在参考资料中查看'}
              </Text>
            </UnstyledButton>
          )}
        </Stack>
      )}
    </div>
  );
}

interface RetrievalLineProps {
  sources: readonly Source[];
  pending: boolean;
  onOpen: () => void;
}

/** One line above an answer without a trace: what retrieval found. */
export function RetrievalLine({ sources, pending, onOpen }: RetrievalLineProps) {
  if (sources.length === 0 && !pending) return null;
  return (
    <UnstyledButton className="retrieval-line" title="打开参考资料（⌘⇧R）" disabled={sources.length === 0} onClick={onOpen}>
      <Group gap={6}>
        {pending && <Loader size={10} />}
        <Text size="xs">{pending ? '检索中' : '已检索'}</Text>
        <Text size="xs" c="dimmed">
          {retrievalSummary(sources)}
        </Text>
      </Group>
    </UnstyledButton>
  );
}
