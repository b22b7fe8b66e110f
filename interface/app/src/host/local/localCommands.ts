import type {
  CaseCandidate,
  ImportCommitResult,
  LinkedFolder,
  LocalCase,
  LocalFileManifestItem,
  MatterToLink,
  PickFolderOptions,
  ScanResult,
} from '../localRecords.ts';

/**
 * What the interface asks of this computer: the case-folder registry, folders and files. The
 * desktop program answers through the host; in a browser there is no host, and the browser
 * implementation keeps a registry in memory and refuses file access. One is chosen at start-up.
 */
export interface LocalCommands {
  readonly kind: 'desktop' | 'browser';
  /** The native folder dialog; null when the user cancels. */
  pickFolder(options: PickFolderOptions): Promise<string | null>;
  /** Asks for a root folder and scans it; null when the dialog is cancelled. */
  scanCaseRoot(): Promise<ScanResult | null>;
  /** Registers the selected candidates (the host checks each folder). */
  createLocalCases(candidates: CaseCandidate[]): Promise<ImportCommitResult>;
  listLocalCases(): Promise<LocalCase[]>;
  bindCloudCase(localCaseId: string, cloudCaseId: string): Promise<void>;
  listCaseFiles(sourcePath: string): Promise<LocalFileManifestItem[]>;
  /** Asks for a matter's folder, registers it and binds it to the matter; null when cancelled. */
  linkCaseFolder(matter: MatterToLink): Promise<LinkedFolder | null>;
  /** Reads a file inside a registered case folder (or the downloads folder) as an in-memory file. */
  readCaseFile(path: string): Promise<File>;
  /** Writes a file into a case folder, or the downloads folder when `targetDir` is null; yields its full path. */
  saveCaseFile(targetDir: string | null, fileName: string, file: Blob): Promise<string>;
  deleteLocalCase(id: string): Promise<void>;
  openCasePath(path: string, options?: { reveal?: boolean }): Promise<void>;
}

export function malformed(command: string): Error {
  return new Error(`本机命令 ${command} 返回的数据格式不对`);
}

/** A candidate for registering one folder under a matter, as "link a folder" sends it. */
export function folderCandidate(id: string, path: string, matter: MatterToLink, fileCount: number): CaseCandidate {
  return {
    id,
    sourcePath: path,
    folderName: lastPathPart(path),
    suggestedName: matter.name,
    caseNumber: null,
    role: matter.role,
    stage: '',
    fileCount,
    totalBytes: 0,
    latestModified: null,
    confidence: 100,
    status: 'ready',
    selected: true,
    sampleFiles: [],
    reasons: [],
  };
}

/**
 * Refuses a folder that is bound to another matter that still exists: linking it here would
 * silently take it from that matter.
 */
export async function ensureFolderFree(path: string, matter: MatterToLink, registered: readonly LocalCase[]): Promise<void> {
  const row = registered.find((local) => local.sourcePath === path);
  if (!row?.cloudCaseId || row.cloudCaseId === matter.matterId) return;
  const other = await matter.nameOfMatter(row.cloudCaseId);
  if (other === null) return;
  throw new Error(`这个文件夹已关联到「${other}」，不能再关联到「${matter.name}」；要改关联，请先在「${other}」里取消关联文件夹`);
}

function lastPathPart(path: string): string {
  const parts = path.split('/').filter((part) => part !== '');
  return parts.at(-1) ?? path;
}
