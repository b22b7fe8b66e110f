import type { JsonRecord } from '@tavio/norvel-api';
import { todayLocal, type CalendarDate } from '@tavio/legal-calc';
import { labelOf, statusLabels, trackKey } from '../../../frame/cases/codes';
import { dayCount, dueLabel } from '../../../frame/cases/dates';
import { currentProceeding, matterOf, stageLabelOf, text, type CaseListItem, type CaseSnapshot, type PreservationAlert } from '../../../frame/cases/snapshot';

/** What one row of the case list shows. */
export interface CaseRow {
  item: CaseListItem;
  /** Null while the detail is not available (loading or failed). */
  caseNumber: string | null;
  detailFailed: boolean;
  courtName: string | null;
  stageName: string | null;
  nextTask: JsonRecord | null;
  nextTitle: string;
  days: number | null;
  hasPending: boolean;
  dueLabel: string;
  dueSoon: boolean;
  preservation: PreservationAlert | null;
  statusLabel: string;
}

export function caseRow(item: CaseListItem, snapshot: CaseSnapshot, today?: CalendarDate): CaseRow {
  const detail = snapshot.details[item.matterId];
  const loaded = detail !== undefined && detail !== null;
  const matter = matterOf(detail);
  const proceeding = currentProceeding(detail);
  const key = trackKey(item.caseType, item.role);
  const stageName = key in snapshot.tracks ? stageLabelOf(snapshot.tracks[key] ?? null, proceeding).label : null;
  const nextTask = snapshot.nextByMatter[item.matterId] ?? null;
  const hasPending = nextTask !== null;
  const days = nextTask ? dayCount(nextTask.dueAt, today) : null;
  return {
    item,
    caseNumber: loaded ? text(matter.caseNo) || text(proceeding?.caseNumber) || '案号待分配' : null,
    detailFailed: detail === null,
    courtName: text(matter.court) || text(proceeding?.courtName) || null,
    stageName,
    nextTask,
    nextTitle: nextTask ? text(nextTask.title) : '暂无待办',
    days,
    hasPending,
    dueLabel: hasPending ? dueLabel(days) : '',
    dueSoon: hasPending && days !== null && days <= 3,
    preservation: snapshot.preservationByMatter[item.matterId] ?? null,
    statusLabel: labelOf(statusLabels, item.status),
  };
}

/**
 * Rows of successive snapshots. A row whose matter, detail, next task, preservation alert and
 * track are the same objects as last time (the query cache keeps unchanged parts as they were)
 * is handed back as it was, so the table does not draw it again while details stream in.
 */
export function createRowMemo(): (snapshot: CaseSnapshot, today?: CalendarDate) => CaseRow[] {
  let day = '';
  let cache = new Map<string, { inputs: readonly unknown[]; row: CaseRow }>();
  return (snapshot, today = todayLocal()) => {
    const thisDay = `${today.y}-${today.m}-${today.d}`;
    if (thisDay !== day) cache = new Map();
    day = thisDay;
    const next = new Map<string, { inputs: readonly unknown[]; row: CaseRow }>();
    const rows = snapshot.cases.map((item) => {
      const key = trackKey(item.caseType, item.role);
      const id = item.matterId;
      const inputs = [item, snapshot.details[id], snapshot.nextByMatter[id], snapshot.preservationByMatter[id], key in snapshot.tracks, snapshot.tracks[key]];
      const earlier = cache.get(item.id);
      const row = earlier && earlier.inputs.every((input, i) => input === inputs[i]) ? earlier.row : caseRow(item, snapshot, today);
      next.set(item.id, { inputs, row });
      return row;
    });
    cache = next;
    return rows;
  };
}

export type CaseFilterKey = 'all' | 'attention' | 'dueSoon' | 'active' | 'closed';

export interface CaseFilter {
  key: CaseFilterKey;
  label: string;
  passes: (row: CaseRow) => boolean;
}

export const caseFilters: readonly CaseFilter[] = [
  { key: 'all', label: '全部', passes: () => true },
  { key: 'attention', label: '待我处理', passes: (row) => row.hasPending },
  { key: 'dueSoon', label: '临期', passes: (row) => row.dueSoon },
  { key: 'active', label: '进行中', passes: (row) => row.item.status === 'active' },
  { key: 'closed', label: '已结案', passes: (row) => row.item.status === 'closed' },
];

export const allRoles = '全部角色';
export const roleFilterOptions = [allRoles, '原告代理', '被告代理'] as const;

export interface ListQuery {
  filter: CaseFilterKey;
  role: string;
  search: string;
}

/** The number of rows each filter tab passes, before role and search. */
export function filterCounts(rows: readonly CaseRow[]): Record<CaseFilterKey, number> {
  const counts = { all: 0, attention: 0, dueSoon: 0, active: 0, closed: 0 };
  for (const row of rows) for (const filter of caseFilters) if (filter.passes(row)) counts[filter.key] += 1;
  return counts;
}

/** Rows passing the filter tab, the role choice and the search text; the snapshot's order is kept. */
export function filterRows(rows: readonly CaseRow[], query: ListQuery): CaseRow[] {
  const filter = caseFilters.find((f) => f.key === query.filter) ?? caseFilters[0]!;
  const keyword = query.search.trim();
  return rows.filter(
    (row) =>
      filter.passes(row) &&
      (query.role === allRoles || row.item.roleLabel === query.role) &&
      (keyword === '' ||
        row.item.name.includes(keyword) ||
        (row.caseNumber ?? '').includes(keyword) ||
        (row.courtName ?? '').includes(keyword)),
  );
}

/** The avatar character: the first Han character of the name, else its first character, else "案". */
export function avatarOf(name: string): string {
  const han = /[\u4e00-\u9fa5]/.exec(name);
  return han ? han[0] : (Array.from(name)[0] ?? '案');
}
