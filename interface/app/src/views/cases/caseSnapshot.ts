import type { Api, JsonRecord, Page, PageQuery } from '@tavio/norvel-api';

/** One matter as the case list shows it, merged with its local registration when there is one. */
export interface CaseListItem {
  id: string;
  matterId: string;
  localId: string | null;
  name: string;
  caseType: string;
  role: string;
  status: string;
  updatedAt: string;
  roleLabel: string;
  sourcePath: string | null;
  fileCount: number | null;
  latestModified: string | null;
}

/** The combined picture of all matters that the frame loads and hands to the views. */
export interface CaseSnapshot {
  cases: CaseListItem[];
  pendingTasks: JsonRecord[];
  nextByMatter: Record<string, JsonRecord>;
  preservationByMatter: Record<string, JsonRecord>;
  details: Record<string, JsonRecord | null>;
  tracks: Record<string, JsonRecord | null>;
  pendingLocals: JsonRecord[];
}

export const emptySnapshot: CaseSnapshot = {
  cases: [],
  pendingTasks: [],
  nextByMatter: {},
  preservationByMatter: {},
  details: {},
  tracks: {},
  pendingLocals: [],
};

const roleLabels: Record<string, string> = { plaintiff: '原告代理', defendant: '被告代理' };

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** Reads page 1 of 100, then the following pages, at most 5 pages in all. */
export async function readAllPages(readPage: (query: PageQuery) => Promise<Page<JsonRecord>>): Promise<JsonRecord[]> {
  const pageSize = 100;
  const first = await readPage({ current: 1, pageSize });
  const records = Array.isArray(first?.records) ? [...first.records] : [];
  const total = typeof first?.total === 'number' ? first.total : records.length;
  const pages = Math.min(5, Math.ceil(total / pageSize));
  for (let current = 2; current <= pages; current += 1) {
    const page = await readPage({ current, pageSize });
    if (Array.isArray(page?.records)) records.push(...page.records);
  }
  return records;
}

export function caseListItem(matter: JsonRecord): CaseListItem | null {
  const id = text(matter.id);
  if (!id) return null;
  const role = text(matter.role);
  return {
    id,
    matterId: id,
    localId: null,
    name: text(matter.title),
    caseType: text(matter.caseType),
    role,
    status: text(matter.status),
    updatedAt: text(matter.updatedAt),
    roleLabel: roleLabels[role] ?? role,
    sourcePath: null,
    fileCount: null,
    latestModified: null,
  };
}

/**
 * The cloud matters, newest change first. Local registrations, tasks, details
 * and tracks join the snapshot with the case list; until then they stay empty.
 */
export async function loadCaseSnapshot(api: Api): Promise<CaseSnapshot> {
  const matters = await readAllPages((query) => api.main.listMatters<Page<JsonRecord>>(query));
  const cases = matters
    .map(caseListItem)
    .filter((item): item is CaseListItem => item !== null)
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
  return { ...emptySnapshot, cases };
}
