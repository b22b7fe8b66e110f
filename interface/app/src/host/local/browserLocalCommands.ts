import type { CaseCandidate, LocalCase } from '../localRecords.ts';
import { demoCaseFiles, demoLocalCase, demoScanResult } from './localDemoData.ts';
import type { LocalCommands } from './localCommands.ts';

// In a browser there is no host: the registry is a list kept in memory for the life of the page
// (starting with one demonstration row), scans answer a fixed demonstration, and file access is
// refused with a line saying where it works.

const scanPauseMs = 650;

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

export function browserLocalCommands(): LocalCommands {
  let cases: LocalCase[] = [demoLocalCase()];
  return {
    kind: 'browser',
    pickFolder: async () => {
      throw new Error('浏览器模式不支持选择本机文件夹，请在桌面壳里操作');
    },
    scanCaseRoot: async () => {
      await new Promise((resolve) => setTimeout(resolve, scanPauseMs));
      return demoScanResult();
    },
    createLocalCases: async (candidates) => {
      const selected = candidates.filter((candidate) => candidate.selected);
      const now = Math.floor(Date.now() / 1000);
      let added = 0;
      // Like the host, a folder registered before keeps its row (and its binding); the answer
      // holds the rows as they now are.
      const rows = selected.map((candidate) => {
        const existing = cases.find((row) => row.sourcePath === candidate.sourcePath);
        if (existing) return { ...existing };
        const row = rowFromCandidate(candidate, now);
        cases.push(row);
        added += 1;
        return { ...row };
      });
      return { created: added, updated: selected.length - added, skipped: candidates.length - selected.length, cases: rows };
    },
    listLocalCases: async () => cases.map((row) => ({ ...row })),
    bindCloudCase: async (localCaseId, cloudCaseId) => {
      cases = cases.map((row) => (row.id === localCaseId ? { ...row, cloudCaseId, syncStatus: 'synced' } : row));
    },
    listCaseFiles: async () => demoCaseFiles(),
    linkCaseFolder: async () => {
      throw new Error('浏览器模式不支持关联本地文件夹');
    },
    readCaseFile: async () => {
      throw new Error('浏览器模式不能读取本机文件，请在桌面壳里操作');
    },
    saveCaseFile: async () => {
      throw new Error('浏览器模式不能写本机文件，请在桌面壳里操作');
    },
    deleteLocalCase: async (id) => {
      cases = cases.filter((row) => row.id !== id);
    },
    openCasePath: async () => undefined,
  };
}
