import { isApiError, type Api, type JsonRecord, type Page, type PageQuery } from '@tavio/norvel-api';
import type { LocalCase } from '../../host/localRecords';
import { trackKey } from './codes';
import { buildSnapshot, text, type CaseSnapshot } from './snapshot';

/**
 * Reads page 1 of 100, then the following pages together, at most 5 pages (500 records) in all,
 * in page order. `onFirstPage` sees page 1's records before the rest are asked for.
 */
export async function readAllPages(
  readPage: (query: PageQuery) => Promise<Page<JsonRecord>>,
  onFirstPage?: (records: readonly JsonRecord[]) => void,
): Promise<JsonRecord[]> {
  const pageSize = 100;
  const first = await readPage({ current: 1, pageSize });
  const records = Array.isArray(first?.records) ? [...first.records] : [];
  onFirstPage?.(records);
  const total = typeof first?.total === 'number' ? first.total : records.length;
  const pages = Math.min(5, Math.ceil(total / pageSize));
  const rest = await Promise.all(Array.from({ length: Math.max(0, pages - 1) }, (_, i) => readPage({ current: i + 2, pageSize })));
  for (const page of rest) if (Array.isArray(page?.records)) records.push(...page.records);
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

export interface SnapshotLoadOptions {
  /** Receives fuller snapshots while the load runs: the rows first, then details as they arrive. */
  onPartial?: (snapshot: CaseSnapshot) => void;
  /**
   * The snapshot on screen. Its loaded details stand in until fresh ones arrive, and with rows
   * already shown the new rows wait for every page, so a reload never shortens the list.
   */
  earlier?: CaseSnapshot;
  /** Aborted when a newer load takes over: no more partial snapshots, no more detail requests. */
  signal?: AbortSignal;
}

export type SnapshotLoad = (options?: SnapshotLoadOptions) => Promise<CaseSnapshot>;

/** Details arriving within this many milliseconds reach the screen together. */
const detailFlushMs = 120;

/** The details of a snapshot that loaded; failed ones are asked for again rather than shown failed. */
function loadedDetails(snapshot: CaseSnapshot | undefined): Record<string, JsonRecord | null> {
  const kept: Record<string, JsonRecord | null> = {};
  for (const [id, detail] of Object.entries(snapshot?.details ?? {})) if (detail) kept[id] = detail;
  return kept;
}

/**
 * The snapshot loader of one application run. The list of track pairs is read once and every
 * track stays cached for the run; a 404 stores null (not modelled).
 */
export function createSnapshotLoader({ api, listLocalCases }: SnapshotLoaderDeps): SnapshotLoad {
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

  return async ({ onPartial, earlier, signal } = {}) => {
    const live = () => !signal?.aborted;
    const emit = (snapshot: CaseSnapshot) => {
      if (live()) onPartial?.(snapshot);
    };
    let trackMap: Record<string, JsonRecord | null> | null = null;
    const tracksLoaded = loadTracks()
      .catch(() => ({ ...tracks }))
      .then((map) => {
        trackMap = map;
      });
    const tasksAndLocals = Promise.all([
      readAllPages((query) => api.main.listTasks<Page<JsonRecord>>({ ...query, status: 'pending' })),
      listLocalCases().catch((): LocalCase[] => []),
    ]);
    const standIn = loadedDetails(earlier);
    const details: Record<string, JsonRecord | null> = {};
    const build = (matters: readonly JsonRecord[], [pendingTasks, locals]: [JsonRecord[], LocalCase[]], final: boolean) =>
      buildSnapshot({ matters, pendingTasks, locals, details: final ? { ...details } : { ...standIn, ...details }, tracks: trackMap ?? { ...tracks } });

    // On a first load the first page's rows show as soon as the tasks are in too.
    let allPagesIn = false;
    const showFirstPage = (firstPage: readonly JsonRecord[]) => {
      const page = [...firstPage];
      tasksAndLocals.then((parts) => !allPagesIn && emit(build(page, parts, false)), () => undefined);
    };
    const [matters, parts] = await Promise.all([
      readAllPages((query) => api.main.listMatters<Page<JsonRecord>>(query), earlier?.cases.length ? undefined : showFirstPage),
      tasksAndLocals,
    ]);
    allPagesIn = true;
    const rows = build(matters, parts, false);
    emit(rows);

    let flush: ReturnType<typeof setTimeout> | null = null;
    const scheduleFlush = () => {
      if (flush !== null || !onPartial) return;
      flush = setTimeout(() => {
        flush = null;
        emit(build(matters, parts, false));
      }, detailFlushMs);
    };
    void tracksLoaded.then(scheduleFlush);
    // Newest first, the order of the rows, so the top of the list fills in first.
    await mapLimited(
      rows.cases.map((item) => item.matterId),
      6,
      async (id) => {
        if (!live()) return;
        details[id] = await api.main.getMatter<JsonRecord>(id).catch(() => null);
        scheduleFlush();
      },
    );
    await tracksLoaded;
    if (flush !== null) clearTimeout(flush);
    return build(matters, parts, true);
  };
}
