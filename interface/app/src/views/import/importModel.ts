import type { CaseListItem } from '../../frame';
import type { CaseCandidate, ScanResult } from '../../host';
import { localRoleChoices } from '../../frame/cases/localCases';

// The review of a scan: which cloud matters a candidate can be linked to, what the user changed,
// and the counts the action bar shows.

/** Cloud matters without a local folder, by trimmed name; of two with one name the later wins. */
export function matchableMatters(cases: readonly CaseListItem[]): Map<string, CaseListItem> {
  const byName = new Map<string, CaseListItem>();
  for (const item of cases) {
    if (item.localId === null) byName.set(item.name.trim(), item);
  }
  return byName;
}

/** The unlinked matter a candidate's name equals, if any. */
export function matchOf(candidate: CaseCandidate, matchable: ReadonlyMap<string, CaseListItem>): CaseListItem | null {
  return matchable.get(candidate.suggestedName.trim()) ?? null;
}

/** Candidate id → whether to link it to its match; absent means yes. */
export type LinkChoices = Readonly<Record<string, boolean>>;

export function isLinked(candidate: CaseCandidate, matchable: ReadonlyMap<string, CaseListItem>, choices: LinkChoices): boolean {
  return matchOf(candidate, matchable) !== null && choices[candidate.id] !== false;
}

export function hasMappedRole(role: string): boolean {
  return (localRoleChoices as readonly string[]).includes(role);
}

export interface ReviewCounts {
  /** Selected candidates. */
  selected: number;
  /** Selected candidates that get a new matter but have no role that maps to one. */
  missingRole: number;
  /** Selected candidates whose name was cleared. */
  unnamed: number;
}

export function reviewCounts(candidates: readonly CaseCandidate[], matchable: ReadonlyMap<string, CaseListItem>, choices: LinkChoices): ReviewCounts {
  const selected = candidates.filter((candidate) => candidate.selected);
  return {
    selected: selected.length,
    missingRole: selected.filter((candidate) => !isLinked(candidate, matchable, choices) && !hasMappedRole(candidate.role)).length,
    unnamed: selected.filter((candidate) => candidate.suggestedName.trim() === '').length,
  };
}

export type CandidateEdit = Partial<Pick<CaseCandidate, 'selected' | 'suggestedName' | 'role'>>;

/** The scan with one candidate's fields replaced. */
export function editCandidate(scan: ScanResult, id: string, edit: CandidateEdit): ScanResult {
  return { ...scan, candidates: scan.candidates.map((candidate) => (candidate.id === id ? { ...candidate, ...edit } : candidate)) };
}

/** "全选案件": selects all unless every candidate already is, then clears all. */
export function toggleAll(scan: ScanResult): ScanResult {
  const select = !scan.candidates.every((candidate) => candidate.selected);
  return { ...scan, candidates: scan.candidates.map((candidate) => ({ ...candidate, selected: select })) };
}

export type SelectAllState = 'all' | 'some' | 'none';

export function selectAllState(candidates: readonly CaseCandidate[]): SelectAllState {
  const selected = candidates.filter((candidate) => candidate.selected).length;
  if (candidates.length > 0 && selected === candidates.length) return 'all';
  return selected > 0 ? 'some' : 'none';
}

export interface ScanSummary {
  total: number;
  ready: number;
  review: number;
  excluded: number;
  /** "共扫描 156 份文件 · 耗时 0.6 秒" */
  line: string;
}

export function scanSummary(scan: ScanResult): ScanSummary {
  const count = (status: CaseCandidate['status']) => scan.candidates.filter((candidate) => candidate.status === status).length;
  return {
    total: scan.candidates.length,
    ready: count('ready'),
    review: count('review'),
    excluded: count('excluded'),
    line: `共扫描 ${scan.scannedFiles} 份文件 · 耗时 ${(scan.elapsedMs / 1000).toFixed(1)} 秒`,
  };
}

export const statusLabels: Readonly<Record<CaseCandidate['status'], string>> = {
  ready: '可创建',
  review: '待确认',
  excluded: '建议排除',
};

/** A failure as the page shows it: an error's message, or the failure itself as text. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && typeof (failure as { message?: unknown }).message === 'string') {
    return (failure as { message: string }).message;
  }
  return String(failure);
}
