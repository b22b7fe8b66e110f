import { ActionIcon, Badge, Button, Chip, Group, Loader, Stack, Text, Textarea, Title, Tooltip } from '@mantine/core';
import { IconBook2, IconCopy, IconPlayerStop, IconSend } from '@tabler/icons-react';
import { errorText } from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { toast } from '../../ui/toasts/toasts';
import type { Conversation, ThreadItem } from './chatTypes';
import { AnswerMarkdown } from './citations/AnswerMarkdown';
import { ReferencesDrawer, type DrawerFocus } from './citations/ReferencesDrawer';
import { RetrievalLine, RunTrace } from './citations/RunTrace';
import { readSources } from './citations/sources';
import { useConversation } from './useConversation';
import './chat.css';

const PLACEHOLDER_STEPS = ['正在理解问题', '检索法条与类案', '核对来源 · 组织回答'];
const STAGE_LABELS: Readonly<Record<string, string>> = { triage: '分诊中', retrieval: '检索中', reason: '推理中', answer: '作答中', repair: '修正中' };

export interface ReferenceMaterial {
  fileId: string;
  title: string;
  category?: string;
}

interface ChatPaneProps {
  conversationId: string | null;
  title: string;
  matterId: string | null;
  matterTitle?: string | null;
  /** The matter's filed materials a question may refer to (focus references). */
  materials?: readonly ReferenceMaterial[];
  /** Extra buttons of the pane's header (the case pane's history menu). */
  headerActions?: ReactNode;
  onConversationChanged: (conversation: Conversation, created: boolean) => void;
}

function Placeholder() {
  const [step, setStep] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setStep((s) => (s + 1) % PLACEHOLDER_STEPS.length), 700);
    return () => clearInterval(timer);
  }, []);
  return <Text size="sm">{PLACEHOLDER_STEPS[step]}</Text>;
}

function ValidationBadge({ validation }: { validation: string | null }) {
  if (validation === 'verified') return <Badge size="sm" color="green" variant="light">已核对来源</Badge>;
  if (validation === 'failed') return <Badge size="sm" color="orange" variant="light">未核验</Badge>;
  return null;
}

/** One conversation: the thread, the composer, and the references of its answers. */
export function ChatPane({ conversationId, title, matterId, matterTitle, materials = [], headerActions, onConversationChanged }: ChatPaneProps) {
  const chat = useConversation({ conversationId, matterId, onConversationChanged });
  const [draft, setDraft] = useState('');
  const [references, setReferences] = useState<ReferenceMaterial[]>([]);
  const [drawer, setDrawer] = useState<{ itemId: string | null; focus: DrawerFocus | null } | null>(null);
  const focusCounter = useRef(0);
  const threadRef = useRef<HTMLDivElement>(null);

  const latestWithSources = useMemo(
    () => [...chat.items].reverse().find((i) => (i.kind === 'answer' || i.kind === 'typing') && i.sources.length > 0) ?? null,
    [chat.items],
  );
  const drawerItem = useMemo(() => {
    if (!drawer) return null;
    return chat.items.find((i) => i.id === drawer.itemId) ?? latestWithSources;
  }, [drawer, chat.items, latestWithSources]);
  const drawerSources = useMemo(
    () => readSources(drawerItem && (drawerItem.kind === 'answer' || drawerItem.kind === 'typing') ? drawerItem.sources : []),
    [drawerItem],
  );

  const openDrawer = useCallback((itemId: string, anchor?: string) => {
    setDrawer((current) => {
      if (!anchor && current && current.itemId === itemId) return null;
      focusCounter.current += 1;
      return { itemId, focus: anchor ? { anchor, counter: focusCounter.current } : null };
    });
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.shiftKey && event.key.toLowerCase() === 'r') {
        event.preventDefault();
        setDrawer((current) => (current ? null : latestWithSources ? { itemId: latestWithSources.id, focus: null } : null));
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [latestWithSources]);

  // Follow new content while the reader is near the bottom; a new question always jumps there.
  const last = chat.items[chat.items.length - 1];
  useEffect(() => {
    const el = threadRef.current;
    if (!el) return;
    const nearBottom = el.scrollHeight - el.scrollTop - el.clientHeight < 48;
    if (nearBottom || last?.kind === 'user') el.scrollTop = el.scrollHeight;
  }, [chat.items, last]);

  const submit = () => {
    if (chat.sending || !draft.trim()) return;
    void chat.send(draft, references.map((r) => r.fileId));
    setDraft('');
  };

  const copyAnswer = async (body: string) => {
    try {
      await navigator.clipboard.writeText(body);
      toast.success('已复制回答');
    } catch (error) {
      toast.error(errorText(error, '复制失败，请手动选择文本复制'));
    }
  };

  const paneTitle = title || (chat.conversationId ? '会话' : matterTitle ? `问「${matterTitle}」` : '新对话');
  const lastAnswer = [...chat.items].reverse().find((i) => i.kind === 'answer');

  const renderItem = (item: ThreadItem) => {
    switch (item.kind) {
      case 'user':
        return (
          <div key={item.id} className="chat-user">
            <span className="visually-hidden">我：</span>
            {item.text}
          </div>
        );
      case 'error':
        return (
          <Group key={item.id} className="chat-error" justify="space-between" role="alert">
            <Text size="sm">{item.message}</Text>
            <Button size="xs" variant="light" color="red" disabled={chat.busy} onClick={() => void chat.retry()}>
              重新发送
            </Button>
          </Group>
        );
      case 'typing': {
        const sources = readSources(item.sources);
        const pending = item.stage === null || item.stage === 'triage' || item.stage === 'retrieval';
        return (
          <div key={item.id} className="chat-answer">
            {item.stages.length > 0 ? (
              <RunTrace stages={item.stages} finished={false} sources={sources} onOpenReferences={() => openDrawer(item.id)} />
            ) : (
              <RetrievalLine sources={sources} pending={pending} onOpen={() => openDrawer(item.id)} />
            )}
            <Group gap={6} className="chat-bubble">
              <span className="visually-hidden">AI：</span>
              <Loader size={12} />
              {item.stage ? <Text size="sm">{STAGE_LABELS[item.stage] ?? item.stage}</Text> : <Placeholder />}
            </Group>
          </div>
        );
      }
      case 'answer': {
        const sources = readSources(item.sources);
        return (
          <div key={item.id} className="chat-answer">
            {item.trace && item.trace.stages.length > 0 ? (
              <RunTrace stages={item.trace.stages} finished={item.trace.finished} sources={sources} onOpenReferences={() => openDrawer(item.id)} />
            ) : (
              <RetrievalLine sources={sources} pending={false} onOpen={() => openDrawer(item.id)} />
            )}
            <article className="chat-bubble" aria-label="AI 回答">
              <AnswerMarkdown text={item.body} sources={sources} onCite={(anchor) => openDrawer(item.id, anchor)} />
            </article>
            {!item.streaming && (
              <Group gap={6} className="answer-actions">
                <Tooltip label="复制">
                  <ActionIcon variant="subtle" color="gray" aria-label="复制" onClick={() => void copyAnswer(item.body)}>
                    <IconCopy size={14} />
                  </ActionIcon>
                </Tooltip>
                {item.durationSeconds !== null && (
                  <Tooltip label="从发出到回答完成">
                    <Text size="xs" c="dimmed">
                      用时 {item.durationSeconds} 秒
                    </Text>
                  </Tooltip>
                )}
                <ValidationBadge validation={item.validation} />
              </Group>
            )}
            {item === lastAnswer && !item.streaming && item.questions.length > 0 && (
              <Group gap={6}>
                {item.questions.map((q) => (
                  <Chip key={q} checked={false} size="xs" disabled={chat.busy} onChange={() => void chat.send(q)}>
                    {q}
                  </Chip>
                ))}
              </Group>
            )}
          </div>
        );
      }
    }
  };

  const hasAnySources = chat.items.some((i) => (i.kind === 'answer' || i.kind === 'typing') && i.sources.length > 0);
  return (
    <div className="chat-pane">
      <div className="chat-main">
        <Group className="chat-header" justify="space-between" data-window-drag="">
          <div>
            <Title order={4}>{paneTitle}</Title>
            {matterTitle && (
              <Text size="xs" c="dimmed">
                围绕「{matterTitle}」提问
              </Text>
            )}
          </div>
          <Group gap={4}>
            {headerActions}
            <Tooltip label={drawer ? '收起参考资料（⌘⇧R）' : '展开参考资料（⌘⇧R）'}>
            <Button
              size="xs"
              variant="subtle"
              leftSection={<IconBook2 size={14} />}
              disabled={!drawer && !hasAnySources}
              onClick={() => setDrawer((current) => (current ? null : latestWithSources ? { itemId: latestWithSources.id, focus: null } : null))}
            >
              {drawer ? '收起参考资料' : '展开参考资料'}
            </Button>
            </Tooltip>
          </Group>
        </Group>
        <div className="chat-thread" ref={threadRef}>
          {chat.histLoading ? (
            <Group gap={6} p="md">
              <Loader size="sm" />
              <Text size="sm">载入历史对话…</Text>
            </Group>
          ) : chat.histError ? (
            <Stack p="md" gap={6}>
              <Text size="sm" c="red">
                {chat.histError}
              </Text>
              <Button size="xs" variant="light" onClick={chat.reloadHistory}>
                重新载入
              </Button>
            </Stack>
          ) : chat.items.length === 0 ? (
            <Stack className="chat-empty" align="center" gap={4}>
              <Title order={4}>有什么可以帮你？</Title>
              <Text size="sm" c="dimmed">
                围绕案件的事实、争点、程序问题提问，回答会引用法条来源供核对。
              </Text>
            </Stack>
          ) : (
            chat.items.map(renderItem)
          )}
        </div>
        <div className="chat-composer">
          {materials.length > 0 && (
            <Group gap={6} className="focus-references" aria-label="重点参考">
              <Text size="xs" c="dimmed">
                重点参考 {references.length}/10
              </Text>
              {materials.map((m) => {
                const chosen = references.some((r) => r.fileId === m.fileId);
                return (
                  <Chip
                    key={m.fileId}
                    size="xs"
                    checked={chosen}
                    onChange={() => {
                      if (chosen) return setReferences((list) => list.filter((r) => r.fileId !== m.fileId));
                      if (references.length >= 10) return toast.warn('重点参考最多 10 份');
                      setReferences((list) => [...list, m]);
                    }}
                  >
                    {m.title}
                  </Chip>
                );
              })}
            </Group>
          )}
          <Group align="flex-end" gap={6} wrap="nowrap">
            <Textarea
              style={{ flex: 1 }}
              aria-label="输入问题"
              placeholder="输入问题，Enter 发送，Shift+Enter 换行"
              autosize
              minRows={2}
              maxRows={8}
              value={draft}
              disabled={chat.histLoading || chat.histError !== null}
              onChange={(e) => setDraft(e.currentTarget.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter' && !e.shiftKey && !e.nativeEvent.isComposing) {
                  e.preventDefault();
                  submit();
                }
              }}
            />
            {chat.busy && (
              <Button variant="light" color="gray" leftSection={<IconPlayerStop size={14} />} onClick={() => void chat.stop()}>
                停止生成
              </Button>
            )}
            <Tooltip label="发送（Enter）">
              <ActionIcon
                size="lg"
                aria-label="发送"
                disabled={chat.histLoading || chat.histError !== null || (!chat.busy && !draft.trim()) || chat.sending}
                onClick={submit}
              >
                <IconSend size={16} />
              </ActionIcon>
            </Tooltip>
          </Group>
          <Text size="xs" c="dimmed" mt={4}>
            回答会引用法条来源，请回原文核对；附上材料或 @ 引用案卷材料可让 AI 读取其内容。
          </Text>
        </div>
      </div>
      {drawer && drawerItem && <ReferencesDrawer sources={drawerSources} focus={drawer.focus} onClose={() => setDrawer(null)} />}
    </div>
  );
}
