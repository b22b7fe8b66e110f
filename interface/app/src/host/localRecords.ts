/** The JSON records of the host's local commands. */

export type CandidateStatus = 'ready' | 'review' | 'excluded';

/** One folder that a scan proposes as a case. */
export interface CaseCandidate {
  id: string;
  sourcePath: string;
  folderName: string;
  suggestedName: string;
  caseNumber?: string | null;
  role: string;
  stage: string;
  fileCount: number;
  totalBytes: number;
  latestModified?: number | null;
  confidence: number;
  status: CandidateStatus;
  selected: boolean;
  sampleFiles: string[];
  reasons: string[];
}

export interface ScanResult {
  rootPath: string;
  scannedFolders: number;
  scannedFiles: number;
  elapsedMs: number;
  candidates: CaseCandidate[];
}

/** One registered case of the local registry. */
export interface LocalCase {
  id: string;
  name: string;
  role: string;
  stage: string;
  sourcePath: string;
  fileCount: number;
  latestModified: number | null;
  createdAt: number;
  cloudCaseId: string | null;
  syncStatus: 'pending' | 'synced';
}

export interface ImportCommitResult {
  created: number;
  updated: number;
  skipped: number;
  cases: LocalCase[];
}

export interface CloudCaseBinding {
  localCaseId: string;
  cloudCaseId: string;
}

/** One file of a case folder listing. */
export interface LocalFileManifestItem {
  clientFileId: string;
  name: string;
  relativePath: string;
  mimeType: string | null;
  /** Decimal text, not a number. */
  sizeBytes: string;
  modifiedAt: number | null;
}

export interface PickFolderOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
}

/** A cloud matter to which a local folder is linked. */
export interface MatterToLink {
  matterId: string;
  name: string;
  /** The role label, e.g. "原告代理". */
  role: string;
  /**
   * The name of the matter a folder is bound to now, or null when that matter no longer exists
   * (its folder may then be linked anew).
   */
  nameOfMatter: (matterId: string) => Promise<string | null>;
}

export interface LinkedFolder {
  localId: string;
  sourcePath: string;
  fileCount: number;
}
