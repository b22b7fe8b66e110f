import { errorText, type Api } from '@tavio/norvel-api';
import type { CaseListItem } from '../../frame';
import { createCloudCaseForLocal, roleMappingOf } from '../../frame/cases/localCases';
import type { ImportCommitResult, LocalCommands, ScanResult } from '../../host';
import { isLinked, matchOf, type LinkChoices } from './importModel';

// Registering the chosen folders and giving each a cloud matter: an existing binding is kept, a
// folder linked to a same-name matter is bound to it, every other folder gets a new matter. A
// folder whose matter could not be made loses its new registration, so importing it again retries.

export interface CloudSummary {
  created: number;
  linked: number;
  kept: number;
  /** Names of new matters whose case number could not be written. */
  caseNoFailed: string[];
  failed: { name: string; message: string }[];
}

export interface CreateOutcome {
  commit: ImportCommitResult;
  summary: CloudSummary;
}

type Registry = Pick<LocalCommands, 'createLocalCases' | 'bindCloudCase' | 'deleteLocalCase'>;

/**
 * Registers the scan's selected candidates, then creates or links their matters. A failed
 * registration rejects (nothing was registered); the cloud step reports per case and never rejects.
 */
export async function createCases(
  api: Api,
  local: Registry,
  scan: ScanResult,
  matchable: ReadonlyMap<string, CaseListItem>,
  choices: LinkChoices,
  cases: readonly CaseListItem[],
): Promise<CreateOutcome> {
  const commit = await local.createLocalCases(scan.candidates);

  const links = new Map<string, string>();
  const caseNumbers = new Map<string, string | null>();
  const candidateIds = new Map<string, string>();
  for (const candidate of scan.candidates) {
    caseNumbers.set(candidate.sourcePath, candidate.caseNumber ?? null);
    candidateIds.set(candidate.sourcePath, candidate.id);
    const match = matchOf(candidate, matchable);
    if (candidate.selected && match && isLinked(candidate, matchable, choices)) links.set(candidate.sourcePath, match.matterId);
  }
  const existing = new Set(cases.map((item) => item.matterId));

  const summary: CloudSummary = { created: 0, linked: 0, kept: 0, caseNoFailed: [], failed: [] };
  for (const row of commit.cases) {
    if (row.cloudCaseId !== null && existing.has(row.cloudCaseId)) {
      summary.kept += 1;
      continue;
    }
    try {
      const link = links.get(row.sourcePath);
      if (link) {
        await local.bindCloudCase(row.id, link);
        summary.linked += 1;
        continue;
      }
      // The registered role decides: a folder registered before keeps its old role.
      const mapping = roleMappingOf(row.role);
      if (!mapping) throw new Error('角色还没选，不能创建云端案件');
      const { caseNoFailed } = await createCloudCaseForLocal(api, local, row, mapping, caseNumbers.get(row.sourcePath) ?? null);
      summary.created += 1;
      if (caseNoFailed) summary.caseNoFailed.push(row.name);
    } catch (failure) {
      // Only a registration this import made is taken back (a first registration takes the
      // candidate's id); an older one without a matter stays for the case list to offer.
      const madeNow = row.cloudCaseId === null && row.id === candidateIds.get(row.sourcePath);
      if (madeNow) await local.deleteLocalCase(row.id).catch(() => undefined);
      const fallback = typeof failure === 'string' && failure !== '' ? failure : '云端同步失败';
      summary.failed.push({ name: row.name, message: errorText(failure, fallback) });
    }
  }
  return { commit, summary };
}

/** The completion paragraph: what was done, then the promise about the source files. */
export function completionText(commit: ImportCommitResult, summary: CloudSummary): string {
  const parts = [
    summary.created > 0 ? `新建 ${summary.created} 个云端案件` : '',
    summary.linked > 0 ? `${summary.linked} 个关联到已有案件` : '',
    summary.kept > 0 ? `${summary.kept} 个此前已关联` : '',
    commit.skipped > 0 ? `跳过 ${commit.skipped} 个目录` : '',
  ].filter((part) => part !== '');
  const done = parts.length > 0 ? `${parts.join('，')}。案件名、类型与角色已在云端，待办、期限与问答即刻可用；` : '';
  return `${done}源文件仍保留在原位置，不会上传。`;
}
