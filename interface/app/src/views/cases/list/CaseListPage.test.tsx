// @vitest-environment happy-dom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildSnapshot, type CaseSnapshot } from '../../../frame/cases/snapshot';
import { renderInApp } from '../../../testing/renderInApp';
import { targetRow } from './CaseTable';
import { CaseListPage } from './CaseListPage';

// The test page has no layout: the window gets a height of 600 and every table row one of 61.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this === document.documentElement ? 600 : 0;
  });
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.tagName === 'TR' ? 61 : 0;
  });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

// 300 matters, newest first by index; every third is a defendant's, every tenth has a case number.
function manyCases(count: number): CaseSnapshot {
  const matters = Array.from({ length: count }, (_, i) => ({
    id: `m${i}`,
    title: `案件${i}`,
    caseType: 'civil',
    role: i % 3 === 0 ? 'defendant' : 'plaintiff',
    status: 'active',
    updatedAt: `2026-12-15T00:00:00.${String(999 - i).padStart(3, '0')}Z`,
  }));
  const details = Object.fromEntries(matters.map((m, i) => [m.id, { matter: { caseNo: i % 10 === 0 ? `(2025)京0105民初${i}号` : '' }, proceedings: [] }]));
  return buildSnapshot({ matters, pendingTasks: [], locals: [], details, tracks: {} });
}

async function renderList(snapshot: CaseSnapshot) {
  const onOpen = vi.fn();
  const props = {
    snapshot,
    loading: false,
    error: null,
    newCaseRequest: 0,
    filterRequest: { label: '全部', counter: 0 },
    onRequestsConsumed: () => undefined,
    onOpen,
    onImport: () => undefined,
    onReload: async () => undefined,
    onCreated: () => undefined,
  };
  await renderInApp(<CaseListPage {...props} />);
  return { onOpen, table: screen.getByRole('table', { name: '全部案件列表' }) };
}

describe('case list over many rows', () => {
  it('counts, searches and selects every row while only the rows in view are in the page', async () => {
    const { table } = await renderList(manyCases(300));
    expect(screen.getByText('300 件')).toBeTruthy();
    expect(table.getAttribute('aria-rowcount')).toBe('301');
    expect(within(table).getAllByRole('row').length).toBeLessThan(100);

    await userEvent.click(within(table).getByRole('checkbox', { name: '全选' }));
    expect(screen.getByText('已选 300 个案件')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: '取消' }));

    // A case number far below the visible rows is found: m290 is the 291st row.
    await userEvent.type(screen.getByLabelText('搜索案件'), '民初290号');
    await waitFor(() => expect(screen.getByText('1 件')).toBeTruthy());
    expect(within(table).getByText('案件290')).toBeTruthy();

    await userEvent.clear(screen.getByLabelText('搜索案件'));
    await userEvent.click(screen.getAllByLabelText('按代理角色筛选').find((element) => element.tagName === 'INPUT')!);
    await userEvent.click(await screen.findByRole('option', { name: '被告代理' }));
    await waitFor(() => expect(screen.getByText('100 件')).toBeTruthy());
    await userEvent.click(within(table).getByRole('checkbox', { name: '全选' }));
    expect(screen.getByText('已选 100 个案件')).toBeTruthy();
  });

  it('opens the focused row with Enter and keeps each row placed among all rows', async () => {
    const { onOpen, table } = await renderList(manyCases(30));
    const second = within(table).getAllByRole('row')[2]!;
    expect(second.getAttribute('aria-rowindex')).toBe('3');
    second.focus();
    fireEvent.keyDown(second, { key: 'Enter' });
    expect(onOpen).toHaveBeenCalledWith(expect.objectContaining({ id: 'm1' }));
    fireEvent.keyDown(second, { key: 'ArrowUp' });
    await waitFor(() => expect(document.activeElement?.getAttribute('data-case-id')).toBe('m0'));
  });

  it.each([
    ['ArrowDown', 5, 6],
    ['ArrowDown', 299, 299],
    ['ArrowUp', 0, 0],
    ['PageDown', 295, 299],
    ['PageUp', 5, 0],
    ['Home', 150, 0],
    ['End', 3, 299],
    ['Tab', 3, null],
  ])('%s from row %i moves to row %s', (key, from, to) => {
    expect(targetRow(key, from, 300, 10)).toBe(to);
  });
});
