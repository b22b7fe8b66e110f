import { Badge, Button, Group, Text, Textarea } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useState } from 'react';
import { text } from '../../../../../frame/cases/snapshot';
import { withoutMarkers } from './overviewText';

export interface OverviewParagraphProps {
  paragraph: JsonRecord;
  patchable: boolean;
  busy: boolean;
  onPatch: (sourceId: string, change: { text: string } | { locked: boolean }) => Promise<boolean>;
}

/** One paragraph of the overview: its text, lock and citation count, editable in place. */
export function OverviewParagraph({ paragraph, patchable, busy, onPatch }: OverviewParagraphProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const title = text(paragraph.title);
  const locked = paragraph.locked === true;
  const sources = Array.isArray(paragraph.sourceIds) ? paragraph.sourceIds.length : 0;
  const sourceId = text(paragraph.sourceId);
  const save = () => {
    if (draft === null || !draft.trim()) return;
    void onPatch(sourceId, { text: draft.trim() }).then((ok) => ok && setDraft(null));
  };

  return (
    <div className="workspace-row" aria-label={title}>
      <Group justify="space-between" wrap="nowrap">
        <Group gap={6}>
          <Text size="sm" fw={600}>{title}</Text>
          {locked && <Badge size="xs" variant="light">已锁定</Badge>}
          {sources > 0 && <Text size="xs" c="dimmed">引用 {sources} 处</Text>}
        </Group>
        {patchable && draft === null && (
          <Group gap={2}>
            <Button size="compact-xs" variant="subtle" aria-label={`编辑${title}`} disabled={busy} onClick={() => setDraft(withoutMarkers(paragraph.text))}>
              编辑
            </Button>
            <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => void onPatch(sourceId, { locked: !locked })}>
              {locked ? '解锁（重新生成会覆盖）' : '锁定（重新生成时保留）'}
            </Button>
          </Group>
        )}
      </Group>
      {draft === null ? (
        <Text size="sm" style={{ whiteSpace: 'pre-wrap' }} mt={4}>
          {withoutMarkers(paragraph.text)}
        </Text>
      ) : (
        <>
          <Textarea
            mt={4}
            rows={6}
            aria-label={`编辑${title}`}
            value={draft}
            onChange={(e) => setDraft(e.currentTarget.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && (e.metaKey || e.ctrlKey) && !e.nativeEvent.isComposing) {
                e.preventDefault();
                save();
              }
            }}
          />
          <Group justify="flex-end" gap="xs" mt={4}>
            <Button size="compact-sm" variant="default" onClick={() => setDraft(null)} disabled={busy}>
              取消
            </Button>
            <Button size="compact-sm" title="⌘/Ctrl+Enter 保存" onClick={save} disabled={busy || !draft.trim()}>
              {busy ? '保存中…' : '保存'}
            </Button>
          </Group>
        </>
      )}
    </div>
  );
}
