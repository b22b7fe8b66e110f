import { Avatar, Badge, Button, Checkbox, Group, Skeleton, Table, Text } from '@mantine/core';
import { memo, type KeyboardEvent, type MouseEvent } from 'react';
import { shortDate } from '../../../frame/cases/dates';
import { avatarOf, type CaseRow } from '../model/rows';
import type { CaseListItem } from '../../../frame/cases/snapshot';

export interface CaseTableProps {
  label: string;
  rows: readonly CaseRow[];
  selected: ReadonlySet<string>;
  onToggle: (id: string) => void;
  onToggleAll: (select: boolean) => void;
  onOpen: (item: CaseListItem) => void;
  onRetryDetail: () => void;
  emptyText: string;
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
  checked,
  onToggle,
  onOpen,
  onRetry,
}: {
  row: CaseRow;
  checked: boolean;
  onToggle: (id: string) => void;
  onOpen: (item: CaseListItem) => void;
  onRetry: () => void;
}) {
  const { item } = row;
  const open = (event: MouseEvent) => {
    if ((event.target as HTMLElement).closest('[data-select-cell]')) return;
    onOpen(item);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.target === event.currentTarget) onOpen(item);
  };
  const preservation = row.preservation;
  return (
    <Table.Tr className="case-row" tabIndex={0} onClick={open} onKeyDown={onKeyDown} aria-selected={checked} data-case-id={item.id}>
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

/** The case table: one row per matter, with a selection box per row and for all rows. */
export function CaseTable({ label, rows, selected, onToggle, onToggleAll, onOpen, onRetryDetail, emptyText }: CaseTableProps) {
  const allSelected = rows.length > 0 && rows.every((row) => selected.has(row.item.id));
  const someSelected = rows.some((row) => selected.has(row.item.id));
  return (
    <Table aria-label={label} highlightOnHover verticalSpacing="sm" className="case-table">
      <Table.Thead>
        <Table.Tr>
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
      <Table.Tbody>
        {rows.length === 0 ? (
          <Table.Tr>
            <Table.Td colSpan={6}>
              <Text c="dimmed" ta="center" py="xl" size="sm">
                {emptyText}
              </Text>
            </Table.Td>
          </Table.Tr>
        ) : (
          rows.map((row) => (
            <CaseTableRow key={row.item.id} row={row} checked={selected.has(row.item.id)} onToggle={onToggle} onOpen={onOpen} onRetry={onRetryDetail} />
          ))
        )}
      </Table.Tbody>
    </Table>
  );
}
