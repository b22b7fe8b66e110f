import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../bridge.ts';
import type { CaseCandidate, LocalCase } from '../localRecords.ts';
import { createFakeHost } from '../testBridge.ts';
import { browserLocalCommands } from './browserLocalCommands.ts';
import { desktopLocalCommands } from './desktopLocalCommands.ts';
import type { LocalCommands } from './localCommands.ts';

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function candidate(overrides: Partial<CaseCandidate>): CaseCandidate {
  return {
    id: 'c1', sourcePath: '/cases/a', folderName: 'a', suggestedName: '甲案', caseNumber: null, role: '原告代理', stage: '一审',
    fileCount: 3, totalBytes: 10, latestModified: 100, confidence: 90, status: 'ready', selected: true, sampleFiles: [], reasons: [],
    ...overrides,
  };
}

describe('browser mode', () => {
  let local: LocalCommands;
  beforeEach(() => {
    local = browserLocalCommands();
  });

  it('scans after a pause into the fixed demonstration', async () => {
    vi.useFakeTimers();
    const pending = local.scanCaseRoot();
    await vi.advanceTimersByTimeAsync(649);
    let done = false;
    void pending.then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const result = (await pending)!;
    expect([result.scannedFolders, result.scannedFiles, result.elapsedMs]).toEqual([12, 156, 618]);
    expect(result.candidates.map((c) => [c.status, c.selected])).toEqual([['ready', true], ['ready', true], ['review', true], ['excluded', false]]);
    expect(result.candidates.reduce((sum, c) => sum + c.fileCount, 0)).toBe(156);
  });

  it('keeps registrations in memory: create, bind, delete', async () => {
    const [seed] = await local.listLocalCases();
    expect(seed).toMatchObject({ cloudCaseId: null, syncStatus: 'pending' });

    const result = await local.createLocalCases([
      candidate({ id: 'n1', sourcePath: '/cases/new', suggestedName: '新案' }),
      candidate({ id: 'n2', sourcePath: seed!.sourcePath }),
      candidate({ id: 'n3', sourcePath: '/cases/skip', selected: false }),
    ]);
    expect([result.created, result.updated, result.skipped]).toEqual([1, 1, 1]);
    // A folder registered before keeps its row.
    expect(result.cases.map((row) => row.id)).toEqual(['n1', seed!.id]);
    expect(result.cases[0]).toMatchObject({ name: '新案', role: '原告代理', stage: '一审', fileCount: 3, latestModified: 100, cloudCaseId: null, syncStatus: 'pending' });

    await local.bindCloudCase('n1', 'm9');
    const listed = await local.listLocalCases();
    expect(listed.map((row: LocalCase) => [row.id, row.cloudCaseId, row.syncStatus])).toEqual([
      [seed!.id, null, 'pending'],
      ['n1', 'm9', 'synced'],
    ]);
    listed[0]!.name = 'changed outside';
    expect((await local.listLocalCases())[0]!.name).toBe(seed!.name);

    await local.deleteLocalCase(seed!.id);
    expect((await local.listLocalCases()).map((row) => row.id)).toEqual(['n1']);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ['link', () => local.linkCaseFolder({ matterId: 'm', name: 'x', role: '原告代理', nameOfMatter: async () => null }), '浏览器模式不支持关联本地文件夹'],
    ['read', () => local.readCaseFile('/cases/a/x.pdf'), '浏览器模式不能读取本机文件，请在桌面壳里操作'],
    ['save', () => local.saveCaseFile(null, 'a.docx', new Blob(['x'])), '浏览器模式不能写本机文件，请在桌面壳里操作'],
  ])('%s is refused', async (_name, call, message) => {
    await expect(call()).rejects.toThrow(message);
  });

  it('lists three demonstration files and opens nothing', async () => {
    const files = await local.listCaseFiles('/any');
    expect(files.map((f) => f.relativePath)).toEqual(['起诉状（草稿）.docx', '证据材料/劳动合同.pdf', '证据材料/工资流水.pdf']);
    expect(files.every((f) => /^[0-9a-f]{64}$/.test(f.clientFileId) && typeof f.sizeBytes === 'string')).toBe(true);
    await expect(local.openCasePath('/any', { reveal: true })).resolves.toBeUndefined();
  });
});

describe('desktop mode', () => {
  const local = desktopLocalCommands(invoke);
  function desktopHost(handler: (command: string, args: Record<string, unknown>) => unknown) {
    const host = createFakeHost(handler);
    vi.stubGlobal('window', { __TAVIO_BRIDGE__: host.bridge });
    return host;
  }

  it('scan: a cancelled dialog yields null and scans nothing', async () => {
    const host = desktopHost(() => null);
    await expect(local.scanCaseRoot()).resolves.toBeNull();
    expect(host.invocations).toEqual([
      { command: 'plugin:dialog|open', args: { options: { directory: true, multiple: false, title: '选择在办案件的根文件夹' } } },
    ]);
    expect(Object.isFrozen(host.invocations[0]!.args.options)).toBe(true);
  });

  it('scan: the chosen folder is scanned', async () => {
    const host = desktopHost((command) => (command === 'plugin:dialog|open' ? '/cases' : { rootPath: '/cases', candidates: [] }));
    await expect(local.scanCaseRoot()).resolves.toMatchObject({ rootPath: '/cases' });
    expect(host.invocations[1]).toEqual({ command: 'scan_case_root', args: { rootPath: '/cases' } });
  });

  const nameOfMatter = async (id: string) => (id === 'm-other' ? '甲诉乙' : null);

  it('link: registers the chosen folder under the matter and binds it', async () => {
    const host = desktopHost((command, args) => {
      if (command === 'plugin:dialog|open') return '/cases/海岳/';
      if (command === 'list_local_cases') return [];
      if (command === 'list_case_files') return [{}, {}];
      if (command === 'create_cases') {
        const [sent] = args.candidates as CaseCandidate[];
        return { created: 1, updated: 0, skipped: 0, cases: [{ id: 'existing-row', sourcePath: sent!.sourcePath }] };
      }
      return null;
    });
    await expect(local.linkCaseFolder({ matterId: 'm1', name: '海岳案', role: '被告代理', nameOfMatter })).resolves.toEqual({
      localId: 'existing-row',
      sourcePath: '/cases/海岳/',
      fileCount: 2,
    });
    const sent = (host.invocations.find((call) => call.command === 'create_cases')!.args.candidates as CaseCandidate[])[0]!;
    expect(sent).toMatchObject({ folderName: '海岳', suggestedName: '海岳案', role: '被告代理', stage: '', fileCount: 2, totalBytes: 0, confidence: 100, status: 'ready', selected: true, caseNumber: null, latestModified: null });
    expect(host.invocations.at(-1)).toEqual({ command: 'bind_cloud_case_ids', args: { bindings: [{ localCaseId: 'existing-row', cloudCaseId: 'm1' }] } });
  });

  it('link: fails when the registry has no row for the folder', async () => {
    desktopHost((command) => (command === 'plugin:dialog|open' ? '/x' : command === 'create_cases' ? { cases: [] } : []));
    await expect(local.linkCaseFolder({ matterId: 'm1', name: 'n', role: 'r', nameOfMatter })).rejects.toThrow('本地登记失败，请重试');
  });

  it.each([
    ['another live matter', 'm-other', '这个文件夹已关联到「甲诉乙」，不能再关联到「海岳案」；要改关联，请先在「甲诉乙」里取消关联文件夹'],
    ['a matter that is gone', 'm-gone', null],
    ['this matter', 'm1', null],
  ])('link: a folder bound to %s', async (_name, boundTo, refusal) => {
    const host = desktopHost((command) => {
      if (command === 'plugin:dialog|open') return '/cases/海岳';
      if (command === 'list_local_cases') return [{ id: 'row', sourcePath: '/cases/海岳', cloudCaseId: boundTo }];
      if (command === 'create_cases') return { cases: [{ id: 'row', sourcePath: '/cases/海岳' }] };
      return command === 'list_case_files' ? [] : null;
    });
    const linking = local.linkCaseFolder({ matterId: 'm1', name: '海岳案', role: '被告代理', nameOfMatter });
    if (refusal) {
      await expect(linking).rejects.toThrow(refusal);
      expect(host.invocations.map((call) => call.command)).toEqual(['plugin:dialog|open', 'list_local_cases']);
    } else {
      await expect(linking).resolves.toMatchObject({ localId: 'row' });
    }
  });

  it('read and save carry bytes as base64', async () => {
    const bytes = new Uint8Array(70_000).map((_v, i) => (i * 7) % 256);
    let saved = '';
    const host = desktopHost((command, args) => {
      if (command === 'read_case_file') return Buffer.from(bytes).toString('base64');
      if (command === 'save_case_file') {
        saved = args.contentBase64 as string;
        return '/Downloads/答复.docx';
      }
      return null;
    });
    const file = await local.readCaseFile('/cases/a/证据/合同.pdf');
    expect(file.name).toBe('合同.pdf');
    expect(new Uint8Array(await file.arrayBuffer())).toEqual(bytes);
    await expect(local.saveCaseFile(null, '答复.docx', file)).resolves.toBe('/Downloads/答复.docx');
    expect(saved).toBe(Buffer.from(bytes).toString('base64'));
    expect(host.invocations.at(-1)!.args).toMatchObject({ targetDir: null, fileName: '答复.docx' });
  });

  it('passes host failures on as the host wrote them, and refuses malformed answers', async () => {
    desktopHost((command) => (command === 'read_case_file' ? Promise.reject('路径不在任何已登记案件的文件夹内') : { not: 'a list' }));
    await expect(local.readCaseFile('/etc/passwd')).rejects.toBe('路径不在任何已登记案件的文件夹内');
    await expect(local.listLocalCases()).rejects.toThrow('list_local_cases');
  });

  it('open defaults to not revealing', async () => {
    const host = desktopHost(() => null);
    await local.openCasePath('/cases/a');
    await local.deleteLocalCase('id1');
    expect(host.invocations).toEqual([
      { command: 'open_case_path', args: { path: '/cases/a', reveal: false } },
      { command: 'delete_local_case', args: { id: 'id1' } },
    ]);
  });
});
