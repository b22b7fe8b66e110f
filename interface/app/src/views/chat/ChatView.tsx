import { ActionIcon, Button, Group, Loader, Menu, Modal, Stack, Text, TextInput, UnstyledButton } from '@mantine/core';
import { IconDots, IconPlus } from '@tabler/icons-react';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { ChatPane, ContextPane, toast, useConversationList, usePaneSelection, useServices, type Conversation } from '../../frame';

function timeText(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getMonth() + 1}月${d.getDate()}日 ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** The "AI 问答" page: the conversations in the rail and the chat pane. */
export function ChatView() {
  const { api } = useServices();
  const list = useConversationList();
  const { selection, selectedId, newDraft, open, onConversationChanged } = usePaneSelection(list.upsert);
  const [renaming, setRenaming] = useState<Conversation | null>(null);
  const [newTitle, setNewTitle] = useState('');
  const [deleting, setDeleting] = useState<Conversation | null>(null);
  const [busy, setBusy] = useState(false);
  const [dialogError, setDialogError] = useState<string | null>(null);

  const current = list.records.find((c) => c.id === selectedId) ?? null;

  const rename = async () => {
    if (!renaming) return;
    setBusy(true);
    try {
      const updated = await api.ai.conversations.patch(renaming.id, { title: newTitle.trim() });
      list.upsert({ ...renaming, ...(updated as Partial<Conversation>) }, false);
      toast.success('已重命名');
      setRenaming(null);
    } catch (error) {
      toast.error(errorText(error, '重命名失败，请重试'));
    } finally {
      setBusy(false);
    }
  };

  const archive = async (conversation: Conversation) => {
    const status = conversation.status === 'archived' ? 'active' : 'archived';
    try {
      const updated = await api.ai.conversations.patch(conversation.id, { status });
      list.upsert({ ...conversation, ...(updated as Partial<Conversation>) }, false);
      toast.success(status === 'archived' ? '已归档' : '已取消归档');
    } catch (error) {
      toast.error(errorText(error, '操作失败，请重试'));
    }
  };

  const remove = async () => {
    if (!deleting) return;
    setBusy(true);
    setDialogError(null);
    try {
      await api.ai.conversations.delete(deleting.id);
      toast.success('已删除对话');
      list.removeLocal([deleting.id]);
      if (selectedId === deleting.id) newDraft();
      setDeleting(null);
    } catch (error) {
      setDialogError(errorText(error, '删除失败，请重试'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <ContextPane title="AI问答" count={list.total}>
        <Stack gap={6} p="xs">
          <Button leftSection={<IconPlus size={14} />} onClick={newDraft}>
            新建对话
          </Button>
          <Text size="xs" c="dimmed" fw={600}>
            最近会话
          </Text>
          {list.loading && list.records.length === 0 && (
            <Group gap={6}>
              <Loader size="xs" />
              <Text size="xs">加载中…</Text>
            </Group>
          )}
          {list.error && (
            <Group gap={6}>
              <Text size="xs" c="red">
                {list.error}
              </Text>
              <Button size="compact-xs" variant="subtle" onClick={() => list.load(list.page)}>
                重试
              </Button>
            </Group>
          )}
          {list.records.map((c) => (
            <Group key={c.id} gap={4} wrap="nowrap" className={`conversation-row${c.id === selectedId ? ' active' : ''}`}>
              <UnstyledButton style={{ flex: 1, minWidth: 0 }} onClick={() => open(c.id)}>
                <Text size="sm" truncate>
                  {c.title || '未命名会话'}
                </Text>
                <Text size="xs" c="dimmed" truncate>
                  {c.matterId ? '案件' : '通用问答'} · {c.status === 'archived' ? '已归档' : timeText(c.updatedAt)}
                </Text>
              </UnstyledButton>
              <Menu position="bottom-end" withinPortal>
                <Menu.Target>
                  <ActionIcon variant="subtle" color="gray" size="sm" aria-label={`${c.title || '未命名会话'} 的更多操作`}>
                    <IconDots size={14} />
                  </ActionIcon>
                </Menu.Target>
                <Menu.Dropdown>
                  <Menu.Item onClick={() => { setRenaming(c); setNewTitle(c.title); }}>重命名</Menu.Item>
                  <Menu.Item onClick={() => void archive(c)}>{c.status === 'archived' ? '取消归档' : '归档'}</Menu.Item>
                  <Menu.Item color="red" onClick={() => { setDialogError(null); setDeleting(c); }}>删除</Menu.Item>
                </Menu.Dropdown>
              </Menu>
            </Group>
          ))}
          {list.pageCount > 1 && (
            <Group gap={4} justify="center">
              <Button size="compact-xs" variant="subtle" disabled={list.page <= 1} onClick={() => list.load(list.page - 1)}>
                上一页
              </Button>
              <Text size="xs">
                {list.page} / {list.pageCount} 页 · 共 {list.total} 条
              </Text>
              <Button size="compact-xs" variant="subtle" disabled={list.page >= list.pageCount} onClick={() => list.load(list.page + 1)}>
                下一页
              </Button>
            </Group>
          )}
        </Stack>
      </ContextPane>
      <div className="view chat-view">
        <ChatPane
          key={selection.key}
          conversationId={selectedId}
          title={current?.title ?? ''}
          matterId={null}
          onConversationChanged={onConversationChanged}
        />
      </div>
      <Modal opened={renaming !== null} onClose={() => setRenaming(null)} title="重命名对话">
        <TextInput label="对话标题" maxLength={60} value={newTitle} onChange={(e) => setNewTitle(e.currentTarget.value)} data-autofocus />
        <Group justify="flex-end" mt="md">
          <Button variant="default" onClick={() => setRenaming(null)}>
            取消
          </Button>
          <Button disabled={!newTitle.trim() || newTitle.trim() === renaming?.title || busy} onClick={() => void rename()}>
            {busy ? '保存中…' : '保存'}
          </Button>
        </Group>
      </Modal>
      <Modal opened={deleting !== null} onClose={() => setDeleting(null)} title={`删除「${deleting?.title || '对话'}」？`}>
        <Text size="sm">会话与其中的问答记录一并删除，生成中的回答会被停止，不可恢复。</Text>
        {dialogError && (
          <Text size="sm" c="red" mt="xs">
            {dialogError}
          </Text>
        )}
        <Group justify="flex-end" mt="md">
          <Button variant="default" onClick={() => setDeleting(null)}>
            取消
          </Button>
          <Button color="red" disabled={busy} onClick={() => void remove()}>
            {busy ? '删除中…' : '删除'}
          </Button>
        </Group>
      </Modal>
    </>
  );
}
