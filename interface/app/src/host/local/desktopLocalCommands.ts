import { randomUuid } from '@tavio/norvel-api';
import { base64ToBytes, bytesToBase64 } from '../base64.ts';
import type { ImportCommitResult, LocalCase, LocalFileManifestItem, ScanResult } from '../localRecords.ts';
import { ensureFolderFree, folderCandidate, malformed, type LocalCommands } from './localCommands.ts';

// The desktop program's local commands, through the host. Answers are checked for shape; a
// host failure is passed on as the host wrote it.

export type HostInvoke = <T = unknown>(command: string, args?: Record<string, unknown>) => Promise<T>;

function expectList<T>(value: unknown, command: string): T[] {
  if (!Array.isArray(value)) throw malformed(command);
  return value as T[];
}

function expectText(value: unknown, command: string): string {
  if (typeof value !== 'string') throw malformed(command);
  return value;
}

function fileNameOf(path: string): string {
  return path.split(/[/\\]/).filter((part) => part !== '').at(-1) ?? path;
}

export function desktopLocalCommands(invoke: HostInvoke): LocalCommands {
  const commands: LocalCommands = {
    kind: 'desktop',
    pickFolder: async (options) => {
      const chosen = await invoke('plugin:dialog|open', { options: Object.freeze({ ...options }) });
      return typeof chosen === 'string' && chosen !== '' ? chosen : null;
    },
    scanCaseRoot: async () => {
      const rootPath = await commands.pickFolder({ directory: true, multiple: false, title: '选择在办案件的根文件夹' });
      if (rootPath === null) return null;
      const result = await invoke<ScanResult>('scan_case_root', { rootPath });
      if (typeof result !== 'object' || result === null || !Array.isArray(result.candidates)) throw malformed('scan_case_root');
      return result;
    },
    createLocalCases: async (candidates) => {
      const result = await invoke<ImportCommitResult>('create_cases', { candidates });
      if (typeof result !== 'object' || result === null || !Array.isArray(result.cases)) throw malformed('create_cases');
      return result;
    },
    listLocalCases: async () => expectList<LocalCase>(await invoke('list_local_cases'), 'list_local_cases'),
    bindCloudCase: async (localCaseId, cloudCaseId) => {
      await invoke('bind_cloud_case_ids', { bindings: [{ localCaseId, cloudCaseId }] });
    },
    listCaseFiles: async (sourcePath) =>
      expectList<LocalFileManifestItem>(await invoke('list_case_files', { sourcePath }), 'list_case_files'),
    linkCaseFolder: async (matter) => {
      const path = await commands.pickFolder({ directory: true, multiple: false, title: '选择这个案件的案卷文件夹' });
      if (path === null) return null;
      await ensureFolderFree(path, matter, await commands.listLocalCases());
      const files = await commands.listCaseFiles(path);
      const result = await commands.createLocalCases([folderCandidate(randomUuid(), path, matter, files.length)]);
      const row = result.cases.find((local) => local.sourcePath === path);
      if (!row) throw new Error('本地登记失败，请重试');
      await commands.bindCloudCase(row.id, matter.matterId);
      return { localId: row.id, sourcePath: path, fileCount: files.length };
    },
    readCaseFile: async (path) => {
      const encoded = expectText(await invoke('read_case_file', { path }), 'read_case_file');
      let bytes: Uint8Array;
      try {
        bytes = base64ToBytes(encoded);
      } catch {
        throw malformed('read_case_file');
      }
      return new File([bytes as BlobPart], fileNameOf(path));
    },
    saveCaseFile: async (targetDir, fileName, file) => {
      const contentBase64 = bytesToBase64(new Uint8Array(await file.arrayBuffer()));
      return expectText(await invoke('save_case_file', { targetDir, fileName, contentBase64 }), 'save_case_file');
    },
    deleteLocalCase: async (id) => {
      await invoke('delete_local_case', { id });
    },
    openCasePath: async (path, options = {}) => {
      await invoke('open_case_path', { path, reveal: options.reveal ?? false });
    },
  };
  return commands;
}
