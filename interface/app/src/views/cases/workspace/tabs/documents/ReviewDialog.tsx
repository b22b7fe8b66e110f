import { Box, Button, Group, Modal, ScrollArea, Stack, Switch, Text } from '@mantine/core';
import { countChanges, mergeReview, type Hunk, type SectionReview } from '@tavio/text-diff';
import { useEffect, useState } from 'react';

interface ReviewDialogProps {
  title: string | null;
  review: SectionReview | null;
  runActive: boolean;
  saving: boolean;
  onKeep: () => void;
  onApply: (content: ReturnType<typeof mergeReview>, accepted: number, withdrawn: number) => void;
}

const line = (text: string) => (text === '' ? ' ' : text);

/** "AI 改写「…」": each changed block accepted or withdrawn before the result is saved. */
export function ReviewDialog({ title, review, runActive, saving, onKeep, onApply }: ReviewDialogProps) {
  const [selection, setSelection] = useState<boolean[]>([]);
  useEffect(() => {
    setSelection(review ? Array.from({ length: countChanges(review.hunks) }, () => true) : []);
  }, [review]);
  if (!review || title === null) return null;
  const accepted = selection.filter(Boolean).length;
  const locked = runActive || saving;
  let changeIndex = -1;
  const hunkView = (hunk: Hunk, i: number) => {
    if (hunk.kind === 'equal') {
      const shown = hunk.lines.slice(0, 2);
      return (
        <Box key={i} className="doc-diff-equal">
          {shown.map((l, j) => (
            <Text key={j} size="sm" c="dimmed" style={{ whiteSpace: 'pre-wrap' }}>
              {line(l)}
            </Text>
          ))}
          {hunk.lines.length > 2 && (
            <Text size="xs" c="dimmed">
              {'… 另 ' + (hunk.lines.length - 2) + ' 行未变'}
            </Text>
          )}
        </Box>
      );
    }
    const index = ++changeIndex;
    const on = selection[index] ?? true;
    return (
      <Stack key={i} gap={2} className="doc-diff-change">
        <Group justify="space-between">
          <Text size="sm" fw={600}>
            {'第 ' + (index + 1) + ' 处'}
          </Text>
          <Switch
            label={on ? '采用' : '撤回'}
            labelPosition="left"
            checked={on}
            disabled={locked}
            onChange={(e) => {
              const checked = e.currentTarget.checked;
              setSelection((s) => s.map((v, k) => (k === index ? checked : v)));
            }}
          />
        </Group>
        {hunk.removed.map((l, j) =>
          on ? (
            <Text key={'r' + j} size="sm" component="del" className="doc-diff-del" style={{ whiteSpace: 'pre-wrap' }}>
              {line(l)}
            </Text>
          ) : (
            <Text key={'r' + j} size="sm" style={{ whiteSpace: 'pre-wrap' }}>
              {line(l)}
            </Text>
          ),
        )}
        {on &&
          hunk.added.map((l, j) => (
            <Text key={'a' + j} size="sm" component="ins" className="doc-diff-ins" style={{ whiteSpace: 'pre-wrap' }}>
              {line(l)}
            </Text>
          ))}
      </Stack>
    );
  };
  return (
    <Modal
      opened
      onClose={() => !locked && onKeep()}
      closeOnEscape={!locked}
      closeOnClickOutside={!locked}
      withCloseButton={!locked}
      title={'AI 改写「' + title + '」'}
      size="lg"
      centered
      closeButtonProps={{ 'aria-label': '关闭' }}
    >
      <Stack gap="sm">
        <Group justify="space-between">
          <Text size="sm">{review.changes + ' 处改动 · 采用 ' + accepted + ' 处'}</Text>
          <Group gap="xs">
            <Button size="compact-xs" variant="subtle" disabled={locked} onClick={() => setSelection((s) => s.map(() => true))}>
              全部采用
            </Button>
            <Button size="compact-xs" variant="subtle" disabled={locked} onClick={() => setSelection((s) => s.map(() => false))}>
              全部撤回
            </Button>
          </Group>
        </Group>
        <ScrollArea.Autosize mah={420}>
          <Stack gap="xs">{review.hunks.map(hunkView)}</Stack>
        </ScrollArea.Autosize>
        <Group justify="flex-end" gap="sm">
          <Button variant="default" disabled={locked} onClick={onKeep}>
            保留 AI 版本
          </Button>
          <Button disabled={locked} onClick={() => onApply(mergeReview(review, selection), accepted, selection.length - accepted)}>
            {saving ? '保存中…' : '应用选择'}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
