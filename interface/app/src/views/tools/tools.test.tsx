// @vitest-environment happy-dom
import { ApiError } from '@tavio/norvel-api';
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInApp } from '../../testing/renderInApp';
import { ToolDrawer } from './ToolDrawer';
import { ToolsView } from './ToolsView';

afterEach(() => {
  cleanup();
  document.body.replaceChildren();
});

const calculator = {
  id: 'loan',
  label: '借款利息',
  basis: '依据某规定',
  inputSchema: {
    type: 'object',
    properties: {
      principal: { type: 'number', description: '本金（元）' },
      tags: { type: 'array', items: { type: 'string' }, description: '标签' },
      rate: {
        oneOf: [
          { properties: { kind: { const: 'fixed' }, annualRate: { type: 'number', description: '年利率（%）' } }, required: ['kind', 'annualRate'] },
          { properties: { kind: { const: 'lpr' }, multiple: { type: 'number', description: '倍数' } }, required: ['kind', 'multiple'] },
        ],
      },
      disability: { type: 'object', properties: { age: { type: 'integer', description: '年龄' } }, required: ['age'] },
      payments: { type: 'array', description: '分次履行', items: { type: 'object', properties: { date: { type: 'string', format: 'date', description: '履行日' } } } },
    },
    required: ['principal', 'rate'],
  },
};

async function renderView(calculators: { list: () => Promise<unknown>; run: (id: string, inputs: unknown) => Promise<unknown> }) {
  const { frame } = await renderInApp(<ToolsView />, { api: { main: { calculators } } });
  return { pane: frame!.paneElement! };
}

const value = () => screen.queryByTestId('calc-value')?.textContent ?? null;

describe('tools view', () => {
  it('shows the directory, retries a failed catalogue, and lists server calculators in the pane', async () => {
    const user = userEvent.setup();
    const list = vi.fn().mockRejectedValueOnce(new Error('boom')).mockResolvedValue([calculator, { label: 'no id' }]);
    const { pane } = await renderView({ list, run: vi.fn() });

    for (const section of ['财务计算', '时限与日期', '劳动争议']) expect(screen.getByRole('region', { name: section })).toBeTruthy();
    expect(await screen.findByText('计算器目录加载失败')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: '重试' }));
    const server = await screen.findByRole('region', { name: '法规计算器 · 按现行法规与费率' });
    expect(within(server).getAllByRole('button').map((row) => row.textContent)).toEqual(['借款利息依据某规定']);

    const nav = within(pane).getByRole('navigation', { name: '工具目录' });
    expect(within(nav).getAllByRole('button').map((b) => b.querySelector('.mantine-NavLink-label')?.textContent)).toEqual([
      '全部工具',
      '诉讼费计算',
      '利息计算',
      '期限与时效',
      '劳动争议计算',
      '借款利息',
    ]);
  });

  it('computes a local tool on every keystroke and keeps its inputs while switching tools', async () => {
    const user = userEvent.setup();
    const { pane } = await renderView({ list: async () => [], run: vi.fn() });
    await user.click(within(screen.getByRole('region', { name: '财务计算' })).getByRole('button', { name: /诉讼费计算/ }));
    expect(screen.getByRole('heading', { name: '诉讼费计算' })).toBeTruthy();
    expect(screen.getByText('填写争议标的额后自动估算')).toBeTruthy();

    const amount = screen.getByLabelText('争议标的额');
    fireEvent.change(amount, { target: { value: '10000' } });
    expect(value()).toBe('¥50');
    fireEvent.change(amount, { target: { value: '10万' } });
    expect(value()).toBe('¥2,300');
    expect(screen.getByText('¥ 100,000')).toBeTruthy();
    fireEvent.change(amount, { target: { value: '壹拾万元' } });
    expect(value()).toBe('¥2,300');
    fireEvent.change(amount, { target: { value: '壹拾万元x' } });
    expect(value()).toBeNull();
    expect(screen.getByText('无法识别为金额，可写 150000、15万 或 壹拾伍万元整')).toBeTruthy();
    fireEvent.change(amount, { target: { value: '10万' } });

    const nav = within(pane).getByRole('navigation', { name: '工具目录' });
    await user.click(within(nav).getByRole('button', { name: /利息计算/ }));
    expect(screen.getByLabelText('本金')).toBeTruthy();
    await user.click(within(nav).getByRole('button', { name: /诉讼费计算/ }));
    expect((screen.getByLabelText('争议标的额') as HTMLInputElement).value).toBe('10万');
    expect(value()).toBe('¥2,300');
  });

  it('sends delayed-performance interest to the one calculator that computes it', async () => {
    const user = userEvent.setup();
    const delayed = { id: 'delayed-performance', label: '迟延履行利息', basis: '法释〔2014〕8 号', inputSchema: { properties: {} } };
    await renderView({ list: async () => [delayed], run: vi.fn() });
    await user.click(within(screen.getByRole('region', { name: '财务计算' })).getByRole('button', { name: /利息计算/ }));
    await user.click(screen.getByRole('radio', { name: '迟延履行利息' }));
    expect(screen.queryByLabelText('本金')).toBeNull();
    await user.click(screen.getByRole('button', { name: '打开「迟延履行利息」计算器' }));
    expect(await screen.findByRole('heading', { name: '迟延履行利息' })).toBeTruthy();
    expect(screen.getByText('按现行法规与费率计算')).toBeTruthy();
  });

  it('leaves the drawer for the tools view when a tool points to a service calculator', async () => {
    const user = userEvent.setup();
    const close = vi.fn();
    const send = vi.fn();
    await renderInApp(<ToolDrawer drawer={{ opened: true, toolId: 'interest', open: vi.fn(), close }} />, { frame: { send } });
    await user.click(await screen.findByRole('radio', { name: '迟延履行利息' }));
    await user.click(screen.getByRole('button', { name: '打开「迟延履行利息」计算器' }));
    expect(close).toHaveBeenCalled();
    expect(send).toHaveBeenCalledWith('tools', 'show-tool', 'srv:delayed-performance');
  });

  it('checks a server form before sending, shows the result, and clears it when a run fails', async () => {
    const user = userEvent.setup();
    const run = vi
      .fn()
      .mockResolvedValueOnce({ result: 1234.5, steps: ['第一步', '第二步'], breakdown: [{ label: '利息', note: '年利率 3%', amount: 1234.5 }] })
      .mockRejectedValueOnce(new ApiError({ status: 400, code: 'VALIDATION_FAILED', message: '「年利率（%）」须大于 0' }));
    await renderView({ list: async () => [calculator], run });
    const server = await screen.findByRole('region', { name: '法规计算器 · 按现行法规与费率' });
    await user.click(await within(server).findByRole('button', { name: /借款利息/ }));
    expect(screen.getByText('按现行法规与费率计算')).toBeTruthy();
    expect(screen.queryByText(/标签/)).toBeNull();
    expect(screen.getByText('填好输入后点「计算」，按现行法规与费率计算')).toBeTruthy();

    const compute = () => user.click(screen.getByRole('button', { name: '计算' }));
    const problem = () => screen.getByRole('alert').textContent;

    fireEvent.change(screen.getByLabelText('本金（元）'), { target: { value: '壹仟元x' } });
    expect(screen.getByText('无法识别为金额，可写 150000、15万 或 壹拾伍万元整')).toBeTruthy();
    await compute();
    expect(problem()).toBe('「本金（元）」无法识别为金额，可写 150000、15万 或 壹拾伍万元整');
    fireEvent.change(screen.getByLabelText('本金（元）'), { target: { value: '壹仟元整' } });
    expect(screen.getByText('¥ 1,000')).toBeTruthy();
    await compute();
    expect(problem()).toBe('请填写「年利率（%）」');
    fireEvent.change(screen.getByLabelText('年利率（%）'), { target: { value: '3' } });

    await user.click(screen.getByRole('switch', { name: '计入伤残赔偿' }));
    await compute();
    expect(problem()).toBe('请填写「伤残赔偿 · 年龄」');
    await user.click(screen.getByRole('switch', { name: '计入伤残赔偿' }));

    await user.click(screen.getByRole('button', { name: '添加一项' }));
    expect(screen.getByText('分次履行 1')).toBeTruthy();
    // Dates are typed as written, and read back with their weekday.
    fireEvent.change(screen.getByLabelText('履行日（可不填）'), { target: { value: '2025年9月18日' } });
    expect(screen.getByText('2025-09-18 周四')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: '删除第 1 项' }));
    expect(screen.queryByText('分次履行 1')).toBeNull();

    const scrolled = vi.spyOn(HTMLElement.prototype, 'scrollIntoView');
    await compute();
    expect(run).toHaveBeenCalledWith('loan', { principal: 1000, rate: { kind: 'fixed', annualRate: 3 } });
    // The same money format as the local tools, and the result brought into view.
    await waitFor(() => expect(value()).toBe('¥1,234.50'));
    expect(scrolled.mock.contexts).toContain(screen.getByRole('region', { name: '借款利息' }));
    expect(screen.getByText('第一步；第二步')).toBeTruthy();
    expect(screen.getByText('利息（年利率 3%）')).toBeTruthy();
    expect(screen.getByText('¥ 1,234.50')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();

    await compute();
    await waitFor(() => expect(problem()).toBe('「年利率（%）」须大于 0'));
    expect(value()).toBeNull();
  });
});
