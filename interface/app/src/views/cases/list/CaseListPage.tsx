import { Alert, Badge, Button, Group, Select, Tabs, Text, TextInput, Title } from '@mantine/core';
import { IconFolderPlus, IconPlus, IconRefresh, IconSearch } from '@tabler/icons-react';
import { errorText } from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { ConfirmDialog } from '../../../ui/dialogs/ConfirmDialog';
import { toast } from '../../../ui/toasts/toasts';
import { useServices } from '../../../session/services';
import { NewCaseDialog, type CreatedCase } from '../create/NewCaseDialog';
import { deleteCases } from '../model/caseActions';
import { allRoles, caseFilters, createRowMemo, filterCounts, filterRows, roleFilterOptions, type CaseFilterKey } from '../model/rows';
import type { CaseListItem, CaseSnapshot } from '../../../frame/cases/snapshot';
import { CaseTable } from './CaseTable';
import { PendingLocalsDialog } from './PendingLocalsDialog';
import './caseList.css';

export interface CaseListPageProps {
  snapshot: CaseSnapshot;
  loading: boolean;
  error: string | null;
  /** One-shot requests from other views: open the dialog empty; select a filter by its label. */
  newCaseRequest: number;
  filterRequest: { label: string; counter: number };
  onRequestsConsumed: (which: 'newCase' | 'filter') => void;
  onOpen: (item: CaseListItem) => void;
  onImport: () => void;
  onReload: () => Promise<unknown>;
  onCreated: (created: CreatedCase) => void;
}

/** "全部案件": filters, search, the table with multi-selection and batch deletion. */
export function CaseListPage(props: CaseListPageProps) {
  const { api, local } = useServices();
  const { snapshot, loading, error, onReload, onRequestsConsumed } = props;
  const [filter, setFilter] = useState<CaseFilterKey>('all');
  const [search, setSearch] = useState('');
  const [role, setRole] = useState<string>(allRoles);
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [confirming, setConfirming] = useState<CaseListItem[] | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [deleteError, setDeleteError] = useState<string | null>(null);
  const [pendingOpen, setPendingOpen] = useState(false);
  const [newCaseOpen, setNewCaseOpen] = useState(false);

  useEffect(() => {
    if (props.newCaseRequest > 0) {
      setNewCaseOpen(true);
      onRequestsConsumed('newCase');
    }
  }, [props.newCaseRequest, onRequestsConsumed]);

  useEffect(() => {
    if (props.filterRequest.counter > 0) {
      const chosen = caseFilters.find((f) => f.label === props.filterRequest.label);
      if (chosen) setFilter(chosen.key);
      onRequestsConsumed('filter');
    }
  }, [props.filterRequest, onRequestsConsumed]);

  const [rowsOf] = useState(createRowMemo);
  const rows = useMemo(() => rowsOf(snapshot), [rowsOf, snapshot]);
  const counts = useMemo(() => filterCounts(rows), [rows]);
  const shown = useMemo(() => filterRows(rows, { filter, role, search }), [rows, filter, role, search]);
  const filterLabel = caseFilters.find((f) => f.key === filter)?.label ?? '全部';

  // Selections of rows that left the snapshot are dropped.
  useEffect(() => {
    setSelected((current) => {
      const ids = new Set(snapshot.cases.map((c) => c.id));
      const kept = new Set([...current].filter((id) => ids.has(id)));
      return kept.size === current.size ? current : kept;
    });
  }, [snapshot]);

  const toggle = useCallback((id: string) => {
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  }, []);
  const toggleAll = useCallback((select: boolean) => setSelected(select ? new Set(shown.map((r) => r.item.id)) : new Set()), [shown]);
  const retry = useCallback(() => void onReload(), [onReload]);

  const selectedItems = snapshot.cases.filter((c) => selected.has(c.id));
  const runDelete = async () => {
    if (!confirming) return;
    setDeleting(true);
    setDeleteError(null);
    try {
      await deleteCases(api, local, confirming);
      toast.success(confirming.length > 1 ? `已删除 ${confirming.length} 个案件` : '已删除案件');
      setSelected(new Set());
      setConfirming(null);
      void onReload();
    } catch (err) {
      setDeleteError(errorText(err, '删除失败，请重试'));
    } finally {
      setDeleting(false);
    }
  };

  const emptyText =
    loading && snapshot.cases.length === 0
      ? '正在加载案件…'
      : snapshot.cases.length === 0
        ? '还没有案件。新建一个，或从文件夹导入。'
        : '没有匹配的案件，换个筛选或关键词试试。';
  const confirmTitle =
    confirming && confirming.length > 1 ? `删除选中的 ${confirming.length} 个案件？` : `删除「${confirming?.[0]?.name || '案件'}」？`;

  return (
    <div className="view case-list">
      <Group className="view-heading" justify="space-between" data-window-drag="">
        <Group gap="xs" align="baseline">
          <Title order={3}>{filter === 'all' ? '全部案件' : filterLabel}</Title>
          <Text c="dimmed" size="sm">
            {shown.length} 件
          </Text>
        </Group>
        <Group gap="xs">
          <Button variant="default" leftSection={<IconRefresh size={16} />} disabled={loading} onClick={() => void onReload()}>
            刷新
          </Button>
          <Button variant="default" leftSection={<IconFolderPlus size={16} />} onClick={props.onImport}>
            从文件夹导入
          </Button>
          <Button leftSection={<IconPlus size={16} />} onClick={() => setNewCaseOpen(true)}>
            新建案件
          </Button>
        </Group>
      </Group>
      {error && (
        <Alert color="red" variant="light" mb="sm" role="alert">
          <Group justify="space-between">
            <Text size="sm">{error}</Text>
            <Button size="compact-sm" variant="default" disabled={loading} onClick={() => void onReload()}>
              重试
            </Button>
          </Group>
        </Alert>
      )}
      {snapshot.pendingLocals.length > 0 && (
        <Alert color="orange" variant="light" mb="sm">
          <Group justify="space-between">
            <Text size="sm">有 {snapshot.pendingLocals.length} 个旧版本登记的本机文件夹还没有云端案件，列表里不显示它们。</Text>
            <Button size="compact-sm" variant="default" onClick={() => setPendingOpen(true)}>
              去处理
            </Button>
          </Group>
        </Alert>
      )}
      <Group className="case-filter-bar" justify="space-between" mb="sm" wrap="wrap">
        <Tabs value={filter} onChange={(key) => key && setFilter(key as CaseFilterKey)} variant="pills">
          <Tabs.List aria-label="案件范围">
            {caseFilters.map((f) => (
              <Tabs.Tab key={f.key} value={f.key} rightSection={<Badge size="xs" variant="light" color="gray">{counts[f.key]}</Badge>}>
                {f.label}
              </Tabs.Tab>
            ))}
          </Tabs.List>
        </Tabs>
        <Group gap="xs">
          <TextInput
            aria-label="搜索案件"
            placeholder="搜索案件、案号或法院"
            leftSection={<IconSearch size={14} />}
            value={search}
            onChange={(event) => setSearch(event.currentTarget.value)}
          />
          <Select aria-label="按代理角色筛选" data={[...roleFilterOptions]} value={role} allowDeselect={false} onChange={(value) => value && setRole(value)} w={130} />
        </Group>
      </Group>
      {selected.size > 0 && (
        <Group className="case-bulk-bar" justify="space-between" mb="xs">
          <Text size="sm">已选 {selected.size} 个案件</Text>
          <Group gap="xs">
            <Button size="compact-sm" variant="default" onClick={() => setSelected(new Set())}>
              取消
            </Button>
            <Button size="compact-sm" color="red" onClick={() => { setDeleteError(null); setConfirming(selectedItems); }}>
              删除所选
            </Button>
          </Group>
        </Group>
      )}
      <CaseTable
        label={`${filterLabel}案件列表`}
        rows={shown}
        selected={selected}
        onToggle={toggle}
        onToggleAll={toggleAll}
        onOpen={props.onOpen}
        onRetryDetail={retry}
        emptyText={emptyText}
        busy={loading}
      />
      <ConfirmDialog
        opened={confirming !== null}
        title={confirmTitle}
        text="连同任务、事件、提醒与案情草稿一起移入回收站；关联的本机文件夹只解除对应关系，源文件夹不受影响。"
        confirmLabel="删除"
        busyLabel="删除中…"
        busy={deleting}
        error={deleteError}
        onClose={() => setConfirming(null)}
        onConfirm={() => void runDelete()}
      />
      <PendingLocalsDialog opened={pendingOpen} locals={snapshot.pendingLocals} onClose={() => setPendingOpen(false)} onChanged={onReload} />
      <NewCaseDialog opened={newCaseOpen} tracks={snapshot.tracks} onClose={() => setNewCaseOpen(false)} onCreated={props.onCreated} />
    </div>
  );
}
