import { Avatar, Badge, Button, Checkbox, Group, Skeleton, Table, Text } from '@mantine/core';
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type Ref } from 'react';
import { shortDate } from '../../../frame/cases/dates';
import type { CaseListItem } from '../../../frame/cases/snapshot';
import { scrollParent } from '../../../ui/scrollParent';
import { avatarOf, type CaseRow } from '../model/rows';

export interface CaseTableProps {
  label: string;
  rows: readonly CaseRow[];
  selected: ReadonlySet<string>;
  onToggle: (id: string) => void;
  onToggleAll: (select: boolean) => void;
  onOpen: (item: CaseListItem) => void;
  onRetryDetail: () => void;
  emptyText: string;
  /** Set while the rows or their details are still loading. */
  busy: boolean;
}

/** A row's height before it is measured: avatar, two lines of text and the cell padding. */
const estimatedRowHeight = 61;
const columnCount = 6;

/** The row index a navigation key moves to from `index`, or null for any other key. */
export function targetRow(key: string, index: number, count: number, pageRows: number): number | null {
  const last = count - 1;
  switch (key) {
    case 'ArrowDown':
      return Math.min(index + 1, last);
    case 'ArrowUp':
      return Math.max(index - 1, 0);
    case 'PageDown':
      return Math.min(index + pageRows, last);
    case 'PageUp':
      return Math.max(index - pageRows, 0);
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return null;
  }
}

function tone(days: number | null): string | undefined {
  if (days === null) return undefined;
  if (days <= 0) return 'red';
  if (days <= 3) return 'orange';
  return undefined;
}

function NumberLine({ row, onRetry }: { row: CaseRow; onRetry: () => void }) {
  if (row.detailFailed) {
    return (
      <Group gap={6}>
        <Text size="xs" c="red">
          案号加载失败
        </Text>
        <Button
          size="compact-xs"
          variant="subtle"
          aria-label={`重试加载「${row.item.name}」的案号`}
          onClick={(event) => {
            event.stopPropagation();
            onRetry();
          }}
        >
          重试
        </Button>
      </Group>
    );
  }
  if (row.caseNumber === null) return <Skeleton height={10} width={140} mt={4} aria-label="正在加载案号" />;
  return (
    <Text size="xs" c="dimmed">
      {row.caseNumber}
      {row.courtName ? ` · ${row.courtName}` : ''}
    </Text>
  );
}

const CaseTableRow = memo(function CaseTableRow({
  row,
  index,
  checked,
  rowRef,
  onToggle,
  onOpen,
  onRetry,
  onMove,
}: {
  row: CaseRow;
  index: number;
  checked: boolean;
  rowRef: Ref<HTMLTableRowElement>;
  onToggle: (id: string) => void;
  onOpen: (item: CaseListItem) => void;
  onRetry: () => void;
  onMove: (key: string, index: number) => boolean;
}) {
  const { item } = row;
  const open = (event: MouseEvent) => {
    if ((event.target as HTMLElement).closest('[data-select-cell]')) return;
    onOpen(item);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter') onOpen(item);
    else if (onMove(event.key, index)) event.preventDefault();
  };
  const preservation = row.preservation;
  return (
    <Table.Tr
      ref={rowRef}
      className="case-row"
      tabIndex={0}
      onClick={open}
      onKeyDown={onKeyDown}
      aria-selected={checked}
      aria-rowindex={index + 2}
      data-index={index}
      data-case-id={item.id}
    >
      <Table.Td data-select-cell="" w={40}>
        <Checkbox aria-label="选择此案件" checked={checked} onChange={() => onToggle(item.id)} />
      </Table.Td>
      <Table.Td>
        <Group gap="sm" wrap="nowrap">
          <Avatar radius="md" size="md" color="brand">
            {avatarOf(item.name)}
          </Avatar>
          <div className="case-row-name">
            <Text size="sm" fw={500} lineClamp={1}>
              {item.name}
            </Text>
            <NumberLine row={row} onRetry={onRetry} />
          </div>
        </Group>
      </Table.Td>
      <Table.Td>
        <Group gap={4}>
          {item.roleLabel && <Badge variant="light">{item.roleLabel}</Badge>}
          {row.stageName && (
            <Badge variant="outline" color="gray">
              {row.stageName}
            </Badge>
          )}
          {preservation && (
            <Badge variant="light" color={preservation.level === 'warn' ? 'orange' : 'red'}>
              保全 {preservation.days < 0 ? `已逾期 ${-preservation.days} 天` : `D-${preservation.days}`}
            </Badge>
          )}
          {item.status !== 'active' && row.statusLabel && (
            <Badge variant="light" color="gray">
              {row.statusLabel}
            </Badge>
          )}
        </Group>
      </Table.Td>
      <Table.Td>
        {row.hasPending ? (
          <Group gap={6} wrap="nowrap">
            <Text size="sm" lineClamp={1}>
              {row.nextTitle}
            </Text>
            <Badge size="sm" variant="light" color={tone(row.days) ?? 'gray'}>
              {row.dueLabel}
            </Badge>
          </Group>
        ) : (
          <Text size="sm" c="dimmed">
            暂无待办
          </Text>
        )}
      </Table.Td>
      <Table.Td>
        <Text size="sm" c={item.sourcePath ? undefined : 'dimmed'}>
          {item.sourcePath ? `${item.fileCount ?? 0} 份` : '未关联'}
        </Text>
      </Table.Td>
      <Table.Td>
        <Text size="sm" c="dimmed">
          {shortDate(item.updatedAt) ? `${shortDate(item.updatedAt)} 更新` : ''}
        </Text>
      </Table.Td>
    </Table.Tr>
  );
});

/** An empty row that stands in for the rows scrolled out of view. */
function Spacer({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden className="case-spacer">
      <td colSpan={columnCount} style={{ height, padding: 0, border: 0 }} />
    </tr>
  );
}

/**
 * The case table: one row per matter, with a selection box per row and for all rows. Only the
 * rows near the visible part of the scrolling view are in the page; the table still tells
 * assistive technology how many rows there are and where each one stands, and the arrow keys,
 * Page Up/Down, Home and End move between all rows.
 */
export function CaseTable({ label, rows, selected, onToggle, onToggleAll, onOpen, onRetryDetail, emptyText, busy }: CaseTableProps) {
  const allSelected = rows.length > 0 && rows.every((row) => selected.has(row.item.id));
  const someSelected = rows.some((row) => selected.has(row.item.id));
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const [scroller, setScroller] = useState<Element | null>(null);
  const [scrollMargin, setScrollMargin] = useState(0);

  useLayoutEffect(() => setScroller(scrollParent(bodyRef.current)), []);
  // Where the rows begin inside the scrolling view; bars above the table move it.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body || !scroller) return;
    const margin = Math.round(body.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop);
    if (margin !== scrollMargin) setScrollMargin(margin);
  });

  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller,
    estimateSize: () => estimatedRowHeight,
    getItemKey: (index) => rows[index]?.item.id ?? index,
    overscan: 8,
    scrollMargin,
  });

  // A row reached by the keyboard takes focus once it is rendered.
  const focusTarget = useRef<number | null>(null);
  const focusPending = useCallback(() => {
    const index = focusTarget.current;
    const element = index === null ? null : bodyRef.current?.querySelector<HTMLElement>(`tr[data-index="${index}"]`);
    if (!element) return;
    focusTarget.current = null;
    element.focus();
  }, []);
  useEffect(focusPending);
  const move = useCallback(
    (key: string, index: number) => {
      const pageRows = Math.max(1, Math.floor((scroller?.clientHeight ?? 0) / estimatedRowHeight) - 1);
      const target = targetRow(key, index, rows.length, pageRows);
      if (target === null) return false;
      focusTarget.current = target;
      virtualizer.scrollToIndex(target, { align: 'auto' });
      focusPending();
      return true;
    },
    [rows.length, scroller, virtualizer, focusPending],
  );

  const items = virtualizer.getVirtualItems();
  const before = items.length > 0 ? items[0]!.start - scrollMargin : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - (items[items.length - 1]!.end - scrollMargin) : 0;
  return (
    <Table aria-label={label} aria-rowcount={rows.length + 1} aria-busy={busy} highlightOnHover verticalSpacing="sm" className="case-table">
      <Table.Thead>
        <Table.Tr aria-rowindex={1}>
          <Table.Th w={40}>
            <Checkbox aria-label="全选" checked={allSelected} indeterminate={someSelected && !allSelected} onChange={() => onToggleAll(!allSelected)} />
          </Table.Th>
          <Table.Th>案件</Table.Th>
          <Table.Th>角色 / 阶段</Table.Th>
          <Table.Th>下一步</Table.Th>
          <Table.Th>文件</Table.Th>
          <Table.Th>更新</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody ref={bodyRef}>
        {rows.length === 0 ? (
          <Table.Tr>
            <Table.Td colSpan={columnCount}>
              <Text c="dimmed" ta="center" py="xl" size="sm">
                {emptyText}
              </Text>
            </Table.Td>
          </Table.Tr>
        ) : (
          <>
            <Spacer height={before} />
            {items.map(({ index }) => {
              const row = rows[index]!;
              return (
                <CaseTableRow
                  key={row.item.id}
                  row={row}
                  index={index}
                  checked={selected.has(row.item.id)}
                  rowRef={virtualizer.measureElement}
                  onToggle={onToggle}
                  onOpen={onOpen}
                  onRetry={onRetryDetail}
                  onMove={move}
                />
              );
            })}
            <Spacer height={after} />
          </>
        )}
      </Table.Tbody>
    </Table>
  );
}
