import { randomUuid } from '@tavio/norvel-api';
import { base64ToBytes, bytesToBase64 } from './base64.ts';
import { invoke, isDesktop } from './bridge.ts';
import { demoCaseFiles, demoLocalCase, demoScanResult } from './localDemoData.ts';
import type {
  CaseCandidate,
  ImportCommitResult,
  LinkedFolder,
  LocalCase,
  LocalFileManifestItem,
  MatterToLink,
  PickFolderOptions,
  ScanResult,
} from './localRecords.ts';

// The interface's wrappers of the host's local commands. In browser mode there is no host: the
// registry is a list kept in memory for the life of the page, and file access is refused.

const BROWSER_SCAN_PAUSE_MS = 650;

let browserCases: LocalCase[] = [demoLocalCase()];

/** Back to the single demonstration row (a fresh page has the same). */
export function resetBrowserLocalCases(): void {
  browserCases = [demoLocalCase()];
}

function malformed(command: string): Error {
  return new Error(`本机命令 ${command} 返回的数据格式不对`);
}

function expectList<T>(value: unknown, command: string): T[] {
  if (!Array.isArray(value)) throw malformed(command);
  return value as T[];
}

function expectText(value: unknown, command: string): string {
  if (typeof value !== 'string') throw malformed(command);
  return value;
}

export function newLocalId(): string {
  return randomUuid();
}

/** The native folder dialog; null when the user cancels. */
export async function pickFolder(options: PickFolderOptions): Promise<string | null> {
  if (!isDesktop()) throw new Error('浏览器模式不支持选择本机文件夹，请在桌面壳里操作');
  const chosen = await invoke('plugin:dialog|open', { options: Object.freeze({ ...options }) });
  return typeof chosen === 'string' && chosen !== '' ? chosen : null;
}

/** Asks for a root folder and scans it; null when the dialog is cancelled. */
export async function scanCaseRoot(): Promise<ScanResult | null> {
  if (!isDesktop()) {
    await new Promise((resolve) => setTimeout(resolve, BROWSER_SCAN_PAUSE_MS));
    return demoScanResult();
  }
  const rootPath = await pickFolder({ directory: true, multiple: false, title: '选择在办案件的根文件夹' });
  if (rootPath === null) return null;
  const result = await invoke<ScanResult>('scan_case_root', { rootPath });
  if (typeof result !== 'object' || result === null || !Array.isArray(result.candidates)) throw malformed('scan_case_root');
  return result;
}

function rowFromCandidate(candidate: CaseCandidate, createdAt: number): LocalCase {
  return {
    id: candidate.id,
    name: candidate.suggestedName,
    role: candidate.role,
    stage: candidate.stage,
    sourcePath: candidate.sourcePath,
    fileCount: candidate.fileCount,
    latestModified: candidate.latestModified ?? null,
    createdAt,
    cloudCaseId: null,
    syncStatus: 'pending',
  };
}

/** Registers the selected candidates (the host checks each folder). */
export async function createLocalCases(candidates: CaseCandidate[]): Promise<ImportCommitResult> {
  if (isDesktop()) {
    const result = await invoke<ImportCommitResult>('create_cases', { candidates });
    if (typeof result !== 'object' || result === null || !Array.isArray(result.cases)) throw malformed('create_cases');
    return result;
  }
  const selected = candidates.filter((candidate) => candidate.selected);
  const now = Math.floor(Date.now() / 1000);
  const rows = selected.map((candidate) => rowFromCandidate(candidate, now));
  let added = 0;
  for (const row of rows) {
    if (browserCases.some((existing) => existing.sourcePath === row.sourcePath)) continue;
    browserCases.push({ ...row });
    added += 1;
  }
  return { created: added, updated: selected.length - added, skipped: candidates.length - selected.length, cases: rows };
}

export async function listLocalCases(): Promise<LocalCase[]> {
  if (isDesktop()) return expectList<LocalCase>(await invoke('list_local_cases'), 'list_local_cases');
  return browserCases.map((row) => ({ ...row }));
}

export async function bindCloudCase(localCaseId: string, cloudCaseId: string): Promise<void> {
  if (isDesktop()) {
    await invoke('bind_cloud_case_ids', { bindings: [{ localCaseId, cloudCaseId }] });
    return;
  }
  browserCases = browserCases.map((row) => (row.id === localCaseId ? { ...row, cloudCaseId, syncStatus: 'synced' } : row));
}

export async function listCaseFiles(sourcePath: string): Promise<LocalFileManifestItem[]> {
  if (isDesktop()) return expectList<LocalFileManifestItem>(await invoke('list_case_files', { sourcePath }), 'list_case_files');
  return demoCaseFiles();
}

function lastPathPart(path: string): string {
  const parts = path.split('/').filter((part) => part !== '');
  return parts.at(-1) ?? path;
}

/** Asks for a matter's folder, registers it and binds it to the matter; null when cancelled. */
export async function linkCaseFolder(matter: MatterToLink): Promise<LinkedFolder | null> {
  if (!isDesktop()) throw new Error('浏览器模式不支持关联本地文件夹');
  const path = await pickFolder({ directory: true, multiple: false, title: '选择这个案件的案卷文件夹' });
  if (path === null) return null;
  const files = await listCaseFiles(path);
  const candidate: CaseCandidate = {
    id: newLocalId(),
    sourcePath: path,
    folderName: lastPathPart(path),
    suggestedName: matter.name,
    caseNumber: null,
    role: matter.role,
    stage: '',
    fileCount: files.length,
    totalBytes: 0,
    latestModified: null,
    confidence: 100,
    status: 'ready',
    selected: true,
    sampleFiles: [],
    reasons: [],
  };
  const result = await createLocalCases([candidate]);
  const row = result.cases.find((local) => local.sourcePath === path);
  if (!row) throw new Error('本地登记失败，请重试');
  await bindCloudCase(row.id, matter.matterId);
  return { localId: row.id, sourcePath: path, fileCount: files.length };
}

function fileNameOf(path: string): string {
  return path.split(/[/\\]/).filter((part) => part !== '').at(-1) ?? path;
}

/** Reads a file inside a registered case folder (or the downloads folder) as an in-memory file. */
export async function readCaseFile(path: string): Promise<File> {
  if (!isDesktop()) throw new Error('浏览器模式不能读取本机文件，请在桌面壳里操作');
  const encoded = expectText(await invoke('read_case_file', { path }), 'read_case_file');
  let bytes: Uint8Array;
  try {
    bytes = base64ToBytes(encoded);
  } catch {
    throw malformed('read_case_file');
  }
  return new File([bytes as BlobPart], fileNameOf(path));
}

/** Writes a file into a case folder, or the downloads folder when `targetDir` is null; yields its full path. */
export async function saveCaseFile(targetDir: string | null, fileName: string, file: Blob): Promise<string> {
  if (!isDesktop()) throw new Error('浏览器模式不能写本机文件，请在桌面壳里操作');
  const contentBase64 = bytesToBase64(new Uint8Array(await file.arrayBuffer()));
  return expectText(await invoke('save_case_file', { targetDir, fileName, contentBase64 }), 'save_case_file');
}

export async function deleteLocalCase(id: string): Promise<void> {
  if (isDesktop()) {
    await invoke('delete_local_case', { id });
    return;
  }
  browserCases = browserCases.filter((row) => row.id !== id);
}

export async function openCasePath(path: string, options: { reveal?: boolean } = {}): Promise<void> {
  if (!isDesktop()) return;
  await invoke('open_case_path', { path, reveal: options.reveal ?? false });
}
