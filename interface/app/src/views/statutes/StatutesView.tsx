import { ActionIcon, Anchor, Badge, Button, Card, Chip, CloseButton, Group, Loader, Modal, Stack, Text, TextInput, Title } from '@mantine/core';
import { IconSearch, IconX } from '@tabler/icons-react';
import { errorText } from '@tavio/norvel-api';
import { Fragment, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { toast } from '../../frame';
import { useServices } from '../../frame';
import { highlightTerms, hitTags, publicationText, readHistory, withSearch, writeHistory, type HistoryEntry } from './statuteSearch';
import './statutes.css';

/** The excerpt without a leading copy of its article number and the colon after it. */
function excerptWithoutArticle(excerpt: string, articleNo: string | null): string {
  const trimmed = excerpt.trim();
  if (!articleNo || !trimmed.startsWith(articleNo)) return trimmed;
  return trimmed.slice(articleNo.length).replace(/^[\s:：]+/, '');
}

interface Hit {
  chunkId: string;
  releaseId: string;
  title: string;
  articleNo: string | null;
  text: string;
  url: string | null;
  status: unknown;
  provenance: unknown;
  publicationDate: unknown;
}

interface SearchAnswer {
  status?: string;
  hits?: Hit[];
  warnings?: unknown[];
  retrievalMode?: string;
}

interface Neighbour {
  chunkId: string;
  articleNo: string | null;
  text: string;
}

const COMMON = ['民法典', '民事诉讼法', '劳动合同法', '公司法', '民间借贷司法解释', '物业管理条例'];
const TONE_COLORS = { good: 'green', warning: 'yellow', bad: 'red' } as const;

function Highlighted({ text, terms }: { text: string; terms: readonly string[] }): ReactNode {
  if (terms.length === 0) return text;
  const pattern = new RegExp(`(${terms.map((t) => t.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|')})`, 'g');
  return text.split(pattern).map((part, i) => (terms.includes(part) ? <mark key={i}>{part}</mark> : <Fragment key={i}>{part}</Fragment>));
}

function Tags({ hit }: { hit: Hit }) {
  return (
    <>
      {hitTags(hit.status, hit.provenance).map((t) => (
        <Badge key={t.label} size="xs" variant="light" color={TONE_COLORS[t.tone]}>
          {t.label}
        </Badge>
      ))}
    </>
  );
}

async function copy(text: string, done: string) {
  try {
    await navigator.clipboard.writeText(text);
    toast.success(done);
  } catch {
    toast.error('复制失败，请手动选择文本复制');
  }
}

function HitDetail({ hit, terms, onClose }: { hit: Hit; terms: readonly string[]; onClose: () => void }) {
  const { api } = useServices();
  const [neighbours, setNeighbours] = useState<Neighbour[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const load = useCallback(() => {
    setError(null);
    setNeighbours(null);
    api.knowledge
      .neighbors<Neighbour[]>(hit.releaseId, hit.chunkId)
      .then((list) => setNeighbours(Array.isArray(list) ? list.filter((n) => n.chunkId !== hit.chunkId) : []))
      .catch((failure: unknown) => setError(errorText(failure, '上下文加载失败')));
  }, [api, hit]);
  useEffect(load, [load]);
  const body = excerptWithoutArticle(hit.text, hit.articleNo);
  return (
    <Modal opened onClose={onClose} title={hit.title} size="lg" closeButtonProps={{ 'aria-label': '关闭' }}>
      <Stack gap="sm">
        <Group gap={6}>
          <Tags hit={hit} />
          <Text size="xs" c="dimmed">
            {publicationText(hit.publicationDate)}
          </Text>
        </Group>
        {hit.articleNo && <Text fw={600}>{hit.articleNo}</Text>}
        <Text size="sm" className="statute-text">
          <Highlighted text={body} terms={terms} />
        </Text>
        <Text size="sm" fw={600}>
          上下文条文
        </Text>
        {error ? (
          <Group gap={6}>
            <Text size="sm" c="red">
              {error}
            </Text>
            <Button size="compact-xs" variant="light" onClick={load}>
              重试
            </Button>
          </Group>
        ) : neighbours === null ? (
          <Text size="sm" c="dimmed">
            加载上下文…
          </Text>
        ) : neighbours.length === 0 ? (
          <Text size="sm" c="dimmed">
            没有相邻条文
          </Text>
        ) : (
          neighbours.map((n) => (
            <div key={n.chunkId}>
              <Text size="xs" fw={600}>
                {n.articleNo}
              </Text>
              <Text size="sm" className="statute-text">
                {excerptWithoutArticle(n.text, n.articleNo)}
              </Text>
            </div>
          ))
        )}
        <Group justify="flex-end">
          <Button variant="light" onClick={() => void copy(body, '已复制条文')}>
            复制条文
          </Button>
          {hit.url && (
            <Button component="a" href={hit.url} target="_blank" rel="noreferrer noopener">
              打开原文
            </Button>
          )}
        </Group>
      </Stack>
    </Modal>
  );
}

/** The page "法规检索": statute search with history kept on this machine. */
export function StatutesView() {
  const { api } = useServices();
  const [query, setQuery] = useState('');
  const [searched, setSearched] = useState<string | null>(null);
  const [answer, setAnswer] = useState<SearchAnswer | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [history, setHistory] = useState<HistoryEntry[]>(() => readHistory());
  const [detail, setDetail] = useState<Hit | null>(null);
  const latest = useRef(0);

  const search = useCallback(
    (raw: string) => {
      const q = raw.trim();
      if (!q) return;
      const number = ++latest.current;
      setQuery(q);
      setSearched(q);
      setLoading(true);
      setError(null);
      api.knowledge
        .search<SearchAnswer>(q, 20)
        .then((result) => {
          if (number !== latest.current) return;
          setAnswer(result);
          setHistory((h) => {
            const next = withSearch(h, q, result.hits?.length ?? 0, new Date().toISOString());
            writeHistory(next);
            return next;
          });
        })
        .catch((failure: unknown) => {
          if (number === latest.current) setError(errorText(failure, '检索失败，请重试'));
        })
        .finally(() => {
          if (number === latest.current) setLoading(false);
        });
    },
    [api],
  );

  const terms = highlightTerms(searched ?? '');
  const hits = answer?.hits ?? [];
  const warnings = (answer?.warnings ?? []).filter((w): w is string => typeof w === 'string' && /[\u4e00-\u9fff]/.test(w));

  return (
    <div className="view statutes-view">
      <div className="view-heading" data-window-drag="">
        <Title order={3}>法规检索</Title>
        <Text size="sm" c="dimmed">
          法规库由知识服务提供，命中条文均可打开原文核对；标「未核验」的来源尚未人工校对。
        </Text>
      </div>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          search(query);
        }}
      >
        <Group gap={6} wrap="nowrap">
          <TextInput
            style={{ flex: 1 }}
            label="检索法规"
            placeholder="搜法规名、条文关键词检索"
            leftSection={<IconSearch size={14} />}
            value={query}
            onChange={(e) => setQuery(e.currentTarget.value)}
            rightSection={query ? <CloseButton aria-label="清空" onClick={() => setQuery('')} /> : null}
          />
          <Button type="submit" mt={24} disabled={!query.trim()}>
            检索
          </Button>
        </Group>
      </form>

      {searched === null ? (
        <Stack gap="sm" mt="md">
          <Text size="sm" fw={600}>
            常用法规
          </Text>
          <Group gap={6}>
            {COMMON.map((name) => (
              <Chip key={name} checked={false} onChange={() => search(name)}>
                {name}
              </Chip>
            ))}
          </Group>
          <Text size="sm" fw={600}>
            最近检索
          </Text>
          {history.length === 0 ? (
            <Text size="sm" c="dimmed">
              还没有检索记录
            </Text>
          ) : (
            history.slice(0, 8).map((entry) => (
              <Group key={entry.query} gap={6}>
                <Anchor size="sm" onClick={() => search(entry.query)}>
                  {entry.query}
                </Anchor>
                <Text size="xs" c="dimmed">
                  {entry.hits} 条结果
                </Text>
                <ActionIcon
                  size="xs"
                  variant="subtle"
                  color="gray"
                  aria-label={`删除检索记录 ${entry.query}`}
                  onClick={() =>
                    setHistory((h) => {
                      const next = h.filter((e) => e.query !== entry.query);
                      writeHistory(next);
                      return next;
                    })
                  }
                >
                  <IconX size={12} />
                </ActionIcon>
              </Group>
            ))
          )}
          <Text size="xs" c="dimmed">
            检索历史只保存在本机。
          </Text>
        </Stack>
      ) : loading ? (
        <Group gap={6} mt="md">
          <Loader size="sm" />
          <Text size="sm">检索中…</Text>
        </Group>
      ) : error ? (
        <Group gap={6} mt="md">
          <Text size="sm" c="red">
            {error}
          </Text>
          <Button size="xs" variant="light" onClick={() => search(searched)}>
            重试
          </Button>
        </Group>
      ) : answer && (answer.status === 'empty' || (answer.status === 'ok' && hits.length === 0)) ? (
        <Text size="sm" mt="md">
          没有找到相关法规
        </Text>
      ) : answer && answer.status !== 'ok' ? (
        <Text size="sm" mt="md">
          法规库暂不可用
        </Text>
      ) : (
        <Stack gap="sm" mt="md">
          <Text size="sm" c="dimmed">
            共 {hits.length} 条{answer?.retrievalMode === 'keyword' ? ' · 关键词检索' : ''}
          </Text>
          {warnings.map((w) => (
            <Text key={w} size="xs" c="orange">
              {w}
            </Text>
          ))}
          {hits.map((hit) => (
            <Card key={hit.chunkId} withBorder padding="sm" className="statute-hit" onClick={() => setDetail(hit)} role="button" aria-label={`${hit.title} ${hit.articleNo ?? ''}`}>
              <Group gap={6}>
                <Text fw={600} size="sm">
                  {hit.title}
                </Text>
                <Tags hit={hit} />
              </Group>
              {hit.articleNo && (
                <Text size="sm" fw={500}>
                  {hit.articleNo}
                </Text>
              )}
              <Text size="sm" lineClamp={4} className="statute-text">
                <Highlighted text={excerptWithoutArticle(hit.text, hit.articleNo)} terms={terms} />
              </Text>
              <Group gap={8} mt={4} onClick={(e) => e.stopPropagation()}>
                <Text size="xs" c="dimmed">
                  {publicationText(hit.publicationDate)}
                </Text>
                {hit.url && (
                  <Anchor size="xs" href={hit.url} target="_blank" rel="noreferrer noopener">
                    原文
                  </Anchor>
                )}
                <Anchor size="xs" onClick={() => void copy(excerptWithoutArticle(hit.text, hit.articleNo), '已复制条文')}>
                  复制
                </Anchor>
              </Group>
            </Card>
          ))}
        </Stack>
      )}
      {detail && <HitDetail hit={detail} terms={terms} onClose={() => setDetail(null)} />}
    </div>
  );
}
