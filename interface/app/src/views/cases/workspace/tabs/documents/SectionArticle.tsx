import { Badge, Button, Group, Paper, Stack, Text } from '@mantine/core';
import { useState } from 'react';
import { SectionContentView, ValueText } from './SectionContentView';
import { SectionEditor } from './SectionEditor';
import { issueLines, type Section, type SectionContent, type TemplateLabels } from './model';

interface SectionArticleProps {
  section: Section;
  labels: TemplateLabels;
  /** Text being streamed for the section; shown instead of its content. */
  streaming: string | undefined;
  runActive: boolean;
  issued: boolean;
  busy: boolean;
  onRevise: () => void;
  onToggleLock: () => void;
  onSave: (content: SectionContent) => Promise<boolean>;
}

function Issues({ section }: { section: Section }) {
  const [all, setAll] = useState(false);
  const lines = issueLines(section.validationIssues ?? []);
  if (lines.length === 0) return null;
  const shown = all ? lines : lines.slice(0, 3);
  return (
    <Stack gap={4}>
      {shown.map((line, i) => (
        <Group key={i} gap="xs" wrap="nowrap" align="flex-start">
          {line.severity !== 'warning' && (
            <Badge size="xs" color={line.severity === 'error' ? 'red' : 'gray'} variant="light">
              {line.severity === 'error' ? '错误' : '提示'}
            </Badge>
          )}
          <Text size="xs" c={line.severity === 'warning' ? 'orange' : undefined}>
            {line.text}
          </Text>
        </Group>
      ))}
      {lines.length > 3 && (
        <Button variant="subtle" size="compact-xs" onClick={() => setAll((v) => !v)}>
          {all ? '收起' : '还有 ' + (lines.length - 3) + ' 项'}
        </Button>
      )}
    </Stack>
  );
}

/** One section of the document page: title, badges, actions, the content or its editor, the issues. */
export function SectionArticle({ section, labels, streaming, runActive, issued, busy, onRevise, onToggleLock, onSave }: SectionArticleProps) {
  const [editing, setEditing] = useState(false);
  const sources = section.sourceIds?.length ?? 0;
  return (
    <Paper component="article" withBorder p="md" radius="md" aria-label={section.title}>
      <Stack gap="sm">
        <Group justify="space-between" wrap="nowrap">
          <Group gap="xs">
            <Text fw={600}>{section.title}</Text>
            {section.locked && <Badge variant="light">已锁定</Badge>}
            {section.validation === 'failed' && (
              <Badge color="red" variant="light">
                未通过
              </Badge>
            )}
            {sources > 0 && (
              <Text size="xs" c="dimmed">
                {'引用 ' + sources + ' 处'}
              </Text>
            )}
          </Group>
          <Group gap={4}>
            <Button size="compact-xs" variant="subtle" disabled={runActive || issued || section.locked} onClick={onRevise}>
              改写
            </Button>
            <Button size="compact-xs" variant="subtle" disabled={editing || runActive} onClick={() => setEditing(true)}>
              编辑
            </Button>
            <Button size="compact-xs" variant="subtle" disabled={runActive || issued || busy} onClick={onToggleLock}>
              {section.locked ? '解锁本节' : '锁定本节（重新起草时保留）'}
            </Button>
          </Group>
        </Group>
        {streaming !== undefined ? (
          <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
            {streaming === '' ? '…' : <ValueText value={streaming} />}
          </Text>
        ) : editing ? (
          <SectionEditor
            section={section}
            labels={labels}
            busy={busy}
            onCancel={() => setEditing(false)}
            onSave={(content) => void onSave(content).then((ok) => ok && setEditing(false))}
          />
        ) : (
          <SectionContentView content={section.content} labels={labels} />
        )}
        <Issues section={section} />
      </Stack>
    </Paper>
  );
}
