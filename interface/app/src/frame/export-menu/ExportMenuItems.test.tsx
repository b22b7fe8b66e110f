// @vitest-environment happy-dom
import * as docExport from '@tavio/doc-export';
import { cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { renderInApp } from '../../testing/renderInApp';
import type { ExportDeps } from './exportAndSave';
import { ExportMenu } from './ExportMenuItems';
import { ExportProgress } from './ExportProgress';

afterEach(cleanup);

function pendingSaveDeps() {
  let finishSave: (path: string) => void = () => undefined;
  const messages: string[] = [];
  const deps: ExportDeps = {
    loadExporter: async () => docExport,
    buildFile: async () => new Uint8Array([0x50, 0x4b]),
    storage: () => null,
    saveCaseFile: () => new Promise<string>((resolve) => { finishSave = resolve; }),
    openCasePath: async () => undefined,
    toast: { success: (message) => messages.push(message), error: (message) => messages.push(message) },
    now: () => new Date(2026, 0, 1),
  };
  return { deps, messages, finishSave: (path: string) => finishSave(path) };
}

const entry = (name: string | RegExp) => screen.getByRole('menuitem', { name });
const isDisabled = (element: HTMLElement) => element.hasAttribute('disabled') || element.getAttribute('data-disabled') === 'true';

describe('export menu', () => {
  it('shows the running export with its progress and disables both entries until it ends', async () => {
    const user = userEvent.setup();
    const { deps, messages, finishSave } = pendingSaveDeps();
    await renderInApp(<><ExportMenu title="起诉状" getMarkdown={() => '正文'} deps={deps} /><ExportProgress /></>);
    expect(screen.queryByRole('status', { name: '正在生成 Word…' })).toBeNull();

    await user.click(screen.getByRole('button', { name: '更多操作' }));
    expect(isDisabled(entry('下载 Word'))).toBe(false);
    await user.click(entry('下载 Word'));

    await user.click(screen.getByRole('button', { name: '更多操作' }));
    await waitFor(() => expect(entry('导出中…')).toBeTruthy());
    expect(isDisabled(entry('导出中…'))).toBe(true);
    expect(isDisabled(entry('下载 PDF'))).toBe(true);
    expect(screen.getByRole('status', { name: '正在生成 Word…' }).textContent).toContain('保存文件');

    finishSave('/downloads/起诉状.docx');
    await waitFor(() => expect(messages).toEqual(['已保存「起诉状.docx」']));
    expect(screen.queryByRole('status', { name: '正在生成 Word…' })).toBeNull();
    await waitFor(() => expect(isDisabled(entry('下载 Word'))).toBe(false));
  });

  it('disables both entries when the caller says so', async () => {
    const user = userEvent.setup();
    await renderInApp(<ExportMenu title="t" getMarkdown={() => ''} disabled deps={pendingSaveDeps().deps} />);
    await user.click(screen.getByRole('button', { name: '更多操作' }));
    expect(isDisabled(entry('下载 Word'))).toBe(true);
    expect(isDisabled(entry('下载 PDF'))).toBe(true);
  });
});
