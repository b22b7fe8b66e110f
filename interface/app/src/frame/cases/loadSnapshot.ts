import { isApiError, type Api, type JsonRecord, type Page, type PageQuery } from '@tavio/norvel-api';
import type { LocalCase } from '../../host/localRecords';
import { trackKey } from './codes';
import { buildSnapshot, text, type CaseSnapshot } from './snapshot';

/** Reads page 1 of 100, then the following pages, at most 5 pages (500 records) in all. */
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

/** Runs `work` over every item with at most `limit` calls in flight; results keep the items' order. */
export async function mapLimited<T, R>(items: readonly T[], limit: number, work: (item: T) => Promise<R>): Promise<R[]> {
  const results: R[] = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const index = next;
      next += 1;
      results[index] = await work(items[index]!);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}

/** Pairs asked for when the service lists no tracks or the list fails. */
const defaultTrackPairs = [
  { caseType: 'civil', role: 'plaintiff' },
  { caseType: 'civil', role: 'defendant' },
  { caseType: 'criminal', role: 'plaintiff' },
  { caseType: 'criminal', role: 'defendant' },
];

export interface SnapshotLoaderDeps {
  api: Api;
  listLocalCases: () => Promise<LocalCase[]>;
}

/**
 * The snapshot loader of one application run. The list of track pairs is read once and every
 * track stays cached for the run; a 404 stores null (not modelled).
 */
export function createSnapshotLoader({ api, listLocalCases }: SnapshotLoaderDeps): () => Promise<CaseSnapshot> {
  const tracks: Record<string, JsonRecord | null> = {};
  let pairs: Promise<{ caseType: string; role: string }[]> | null = null;

  const trackPairs = () => {
    pairs ??= api.main
      .listTracks<JsonRecord[]>()
      .then((entries) => {
        const listed = (Array.isArray(entries) ? entries : [])
          .map((entry) => ({ caseType: text(entry.caseType), role: text(entry.role) }))
          .filter((pair) => pair.caseType && pair.role);
        return listed.length > 0 ? listed : defaultTrackPairs;
      })
      .catch(() => defaultTrackPairs);
    return pairs;
  };

  const loadTracks = async (): Promise<Record<string, JsonRecord | null>> => {
    const missing = (await trackPairs()).filter((pair) => !(trackKey(pair.caseType, pair.role) in tracks));
    await Promise.all(
      missing.map(async ({ caseType, role }) => {
        try {
          tracks[trackKey(caseType, role)] = await api.main.track<JsonRecord>(caseType, role);
        } catch (error) {
          if (isApiError(error) && error.status === 404) tracks[trackKey(caseType, role)] = null;
          else throw error;
        }
      }),
    );
    return { ...tracks };
  };

  return async () => {
    const [matters, pendingTasks, locals, trackMap] = await Promise.all([
      readAllPages((query) => api.main.listMatters<Page<JsonRecord>>(query)),
      readAllPages((query) => api.main.listTasks<Page<JsonRecord>>({ ...query, status: 'pending' })),
      listLocalCases().catch((): LocalCase[] => []),
      loadTracks().catch(() => ({ ...tracks })),
    ]);
    const ids = matters.map((matter) => text(matter.id)).filter((id) => id !== '');
    const loaded = await mapLimited(ids, 6, (id) => api.main.getMatter<JsonRecord>(id).catch(() => null));
    const details: Record<string, JsonRecord | null> = {};
    ids.forEach((id, index) => {
      details[id] = loaded[index] ?? null;
    });
    return buildSnapshot({ matters, pendingTasks, locals, details, tracks: trackMap });
  };
}
