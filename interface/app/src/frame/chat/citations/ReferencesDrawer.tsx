import { ActionIcon, Anchor, Badge, Group, ScrollArea, SegmentedControl, Stack, Text, Tooltip, UnstyledButton } from '@mantine/core';
import { IconX } from '@tabler/icons-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import {
  anchorOf,
  displayTitle,
  effectiveDateText,
  excerptWithoutArticle,
  isUncertain,
  KIND_LABELS,
  KIND_ORDER,
  letterOf,
  resolveAnchor,
  splitCaseTitle,
  validityOf,
  type KindLetter,
  type Source,
} from './sources';

export interface DrawerFocus {
  anchor: string;
  counter: number;
}

interface ReferencesDrawerProps {
  sources: readonly Source[];
  focus: DrawerFocus | null;
  onClose: () => void;
}

type Filter = 'all' | KindLetter;

function Entry({ source, anchor, expanded, flash, onToggle }: { source: Source; anchor: string; expanded: boolean; flash: boolean; onToggle: () => void }) {
  const validity = validityOf(source.legalStatus);
  const caseMeta = source.kind === 'case' ? splitCaseTitle(source.title).meta : null;
  return (
    <UnstyledButton
      className={`reference-entry${expanded ? ' expanded' : ''}${flash ? ' flash' : ''}`}
      data-anchor={anchor}
      onClick={onToggle}
      aria-expanded={expanded}
    >
      <Group gap={6} wrap="nowrap" align="flex-start">
        <Text size="xs" c="dimmed" className="reference-number">
          {anchor.replace(/^[LCM]/, '')}
        </Text>
        <Stack gap={2} style={{ flex: 1, minWidth: 0 }}>
          <Group gap={6}>
            <Text size="sm" fw={600}>
              {displayTitle(source)}
            </Text>
            {isUncertain(source) && (
              <Badge size="xs" color="orange" variant="light">
                待核对
              </Badge>
            )}
          </Group>
          {source.kind === 'law' && (
            <Group gap={6}>
              {source.articleNo && <Text size="xs">{source.articleNo}</Text>}
              {effectiveDateText(source.effectiveDate) && (
                <Text size="xs" c="dimmed">
                  {effectiveDateText(source.effectiveDate)}
                </Text>
              )}
              {validity &&
                (validity.tone === 'bad' || validity.tone === 'warning' ? (
                  <Badge size="xs" color={validity.tone === 'bad' ? 'red' : 'yellow'} variant="light">
                    {validity.text}
                  </Badge>
                ) : (
                  <Text size="xs" c="dimmed">
                    {validity.text}
                  </Text>
                ))}
            </Group>
          )}
          {caseMeta && (
            <Text size="xs" c="dimmed">
              {caseMeta}
            </Text>
          )}
          <Text size="sm" lineClamp={expanded ? undefined : 3} className="reference-excerpt">
            {excerptWithoutArticle(source.text, source.articleNo) || '没有可展示的原文摘录'}
          </Text>
          {isUncertain(source) && source.note && (
            <Text size="xs" c="orange">
              {source.note}
            </Text>
          )}
          {expanded &&
            (source.url ? (
              <Anchor size="xs" href={source.url} target="_blank" rel="noreferrer noopener" onClick={(e) => e.stopPropagation()}>
                查看原文
              </Anchor>
            ) : (
              <Text size="xs" c="dimmed">
                没有原文链接
              </Text>
            ))}
        </Stack>
      </Group>
    </UnstyledButton>
  );
}

/** The panel "参考资料": the sources of one answer, grouped by kind, focused from a citation. */
export function ReferencesDrawer({ sources, focus, onClose }: ReferencesDrawerProps) {
  const [filter, setFilter] = useState<Filter>('all');
  const [expanded, setExpanded] = useState<string | null>(null);
  const [flash, setFlash] = useState<string | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const counts = useMemo(() => {
    const out: Record<KindLetter, number> = { L: 0, C: 0, M: 0 };
    for (const s of sources) out[letterOf(s.kind)] += 1;
    return out;
  }, [sources]);
  const activeFilter: Filter = filter !== 'all' && counts[filter] === 0 ? 'all' : filter;

  useEffect(() => {
    if (!focus) return undefined;
    const target = resolveAnchor(focus.anchor, sources);
    if (!target) return undefined;
    const anchor = anchorOf(target, sources);
    setFilter((current) => (current === letterOf(target.kind) ? current : 'all'));
    const timer = setTimeout(() => {
      setExpanded(anchor);
      setFlash(anchor);
      listRef.current?.querySelector(`[data-anchor="${CSS.escape(anchor)}"]`)?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    }, 80);
    return () => clearTimeout(timer);
  }, [focus, sources]);

  const groups = KIND_ORDER.filter((k) => counts[k] > 0 && (activeFilter === 'all' || activeFilter === k));
  return (
    <aside className="references-drawer" aria-label="参考资料">
      <Group justify="space-between" className="references-header">
        <Text fw={600}>参考资料</Text>
        <Tooltip label="关闭（⌘⇧R）">
          <ActionIcon variant="subtle" color="gray" aria-label="关闭参考资料" onClick={onClose}>
            <IconX size={16} />
          </ActionIcon>
        </Tooltip>
      </Group>
      {sources.length === 0 ? (
        <Text size="sm" c="dimmed" p="md">
          这条回答没有检索来源
        </Text>
      ) : (
        <>
          <SegmentedControl
            size="xs"
            aria-label="来源类型"
            value={activeFilter}
            onChange={(value) => setFilter(value as Filter)}
            data={[
              { value: 'all', label: `全部 ${sources.length}` },
              ...KIND_ORDER.filter((k) => counts[k] > 0).map((k) => ({ value: k, label: `${KIND_LABELS[k]} ${counts[k]}` })),
            ]}
          />
          <ScrollArea className="references-list" viewportRef={listRef}>
            {groups.map((letter) => (
              <section key={letter}>
                {activeFilter === 'all' && (
                  <Text size="xs" c="dimmed" fw={600} mt="sm">
                    {KIND_LABELS[letter]} {counts[letter]}
                  </Text>
                )}
                {sources
                  .filter((s) => letterOf(s.kind) === letter)
                  .map((s) => {
                    const anchor = anchorOf(s, sources);
                    return (
                      <Entry
                        key={`${anchor}-${s.sourceId}`}
                        source={s}
                        anchor={anchor}
                        expanded={expanded === anchor}
                        flash={flash === anchor}
                        onToggle={() => setExpanded((current) => (current === anchor ? null : anchor))}
                      />
                    );
                  })}
              </section>
            ))}
          </ScrollArea>
        </>
      )}
    </aside>
  );
}
