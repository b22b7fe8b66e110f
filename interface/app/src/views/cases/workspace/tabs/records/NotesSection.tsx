import { Alert, Badge, Button, Group, Stack, Text, Textarea } from '@mantine/core';
import { errorText, type ContainerRef, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useState, type KeyboardEvent } from 'react';
import { useServices } from '../../../../../session/services';
import { readAllPages } from '../../../../../frame/cases/loadSnapshot';
import { shortDateTime } from '../../../../../frame/cases/dates';
import { text } from '../../../../../frame/cases/snapshot';

const sourceLabels: Record<string, string> = { chat: '问答', material: '材料', document: '文书', overview: '概览' };

/** Pinned notes first, then the newest first. */
export function noteOrder(notes: readonly JsonRecord[]): JsonRecord[] {
  return [...notes].sort((a, b) => {
    if (Boolean(a.pinned) !== Boolean(b.pinned)) return a.pinned ? -1 : 1;
    const ca = text(a.createdAt);
    const cb = text(b.createdAt);
    return ca < cb ? 1 : ca > cb ? -1 : 0;
  });
}

const saveKeys = (save: () => void) => (event: KeyboardEvent) => {
  if (event.key === 'Enter' && (event.metaKey || event.ctrlKey) && !event.nativeEvent.isComposing) {
    event.preventDefault();
    save();
  }
};

/** "便签": quick notes of a matter or workspace. */
export function NotesSection({ container }: { container: ContainerRef }) {
  const { api } = useServices();
  const notes = useMemo(() => api.main.container(container).notes, [api, container]);
  const [list, setList] = useState<JsonRecord[] | null>(null);
  const [draft, setDraft] = useState('');
  const [editing, setEditing] = useState<{ id: string; text: string; version: unknown } | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      setList(noteOrder(await readAllPages((query) => notes.list<Page<JsonRecord>>(query))));
    } catch (err) {
      setError(errorText(err, '便签加载失败'));
      setList((current) => current ?? []);
    }
  }, [notes]);

  useEffect(() => {
    void load();
  }, [load]);

  const change = async (action: () => Promise<unknown>, fallback: string) => {
    setBusy(true);
    setError(null);
    try {
      await action();
      await load();
      return true;
    } catch (err) {
      setError(errorText(err, fallback));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const add = () => {
    const body = draft.trim();
    if (!body || busy) return;
    void change(() => notes.create({ text: body }), '添加失败').then((ok) => ok && setDraft(''));
  };
  const saveEdit = () => {
    if (!editing || !editing.text.trim() || busy) return;
    void change(() => notes.update(editing.id, { text: editing.text.trim(), version: editing.version }), '保存失败').then((ok) => ok && setEditing(null));
  };

  return (
    <section aria-label="便签">
      <Text fw={600} mb="xs">
        便签 · {list?.length ?? 0}
      </Text>
      <div className="workspace-card">
        <Textarea
          aria-label="新便签"
          rows={2}
          placeholder="记一条本案的想法、待核实的点或电话沟通要点…"
          value={draft}
          onChange={(e) => setDraft(e.currentTarget.value)}
          onKeyDown={saveKeys(add)}
        />
        <Group justify="space-between" mt="xs">
          <Text size="xs" c="dimmed">
            便签只在本所可见，不进入文书
          </Text>
          {/* The dictation button of the note composer comes with voice input. */}
          <Group gap="xs">
            <Text size="xs" c="dimmed">
              ⌘ ⏎
            </Text>
            <Button size="xs" onClick={add} disabled={busy || !draft.trim()}>
              添加
            </Button>
          </Group>
        </Group>
        {error && (
          <Alert color="red" variant="light" py="xs" mt="xs" role="alert">
            {error}
          </Alert>
        )}
      </div>
      <Stack gap={0} mt="xs" role="list" aria-label="便签列表">
        {list === null && <Text size="sm" c="dimmed">加载便签…</Text>}
        {list?.length === 0 && <Text size="sm" c="dimmed">还没有便签，想到什么先记在上面。</Text>}
        {list?.map((note) => {
          const id = text(note.id);
          const source = (note.sourceRef ?? null) as JsonRecord | null;
          const sourceLabel = source ? sourceLabels[text(source.kind)] : undefined;
          return (
            <div key={id} className="workspace-row" role="listitem">
              {editing?.id === id ? (
                <Stack gap={6}>
                  <Textarea
                    aria-label="编辑便签"
                    rows={3}
                    value={editing.text}
                    onChange={(e) => setEditing({ ...editing, text: e.currentTarget.value })}
                    onKeyDown={saveKeys(saveEdit)}
                  />
                  <Group gap="xs" justify="flex-end">
                    <Button size="compact-sm" variant="default" onClick={() => setEditing(null)} disabled={busy}>
                      取消
                    </Button>
                    <Button size="compact-sm" title="⌘/Ctrl+Enter 保存" onClick={saveEdit} disabled={busy || !editing.text.trim()}>
                      保存
                    </Button>
                  </Group>
                </Stack>
              ) : (
                <Group justify="space-between" wrap="nowrap" align="flex-start">
                  <div>
                    <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
                      {text(note.text)}
                    </Text>
                    <Group gap={6} mt={2}>
                      {Boolean(note.pinned) && <Badge size="xs" variant="light">置顶</Badge>}
                      <Text size="xs" c="dimmed">
                        {shortDateTime(note.updatedAt)}
                        {sourceLabel ? ` · 来自${sourceLabel}` : ''}
                      </Text>
                    </Group>
                  </div>
                  <Group gap={2} wrap="nowrap">
                    <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => void change(() => notes.update(id, { pinned: !note.pinned, version: note.version }), '置顶失败')}>
                      {note.pinned ? '取消置顶' : '置顶'}
                    </Button>
                    <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => setEditing({ id, text: text(note.text), version: note.version })}>
                      编辑
                    </Button>
                    <Button size="compact-xs" variant="subtle" color="red" disabled={busy} onClick={() => void change(() => notes.remove(id), '删除失败')}>
                      删除
                    </Button>
                  </Group>
                </Group>
              )}
            </div>
          );
        })}
      </Stack>
    </section>
  );
}
