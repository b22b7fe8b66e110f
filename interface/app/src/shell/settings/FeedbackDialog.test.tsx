// @vitest-environment happy-dom
import { ApiError } from '@tavio/norvel-api';
import { cleanup, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInApp } from '../../testing/renderInApp';
import { FeedbackDialog } from './FeedbackDialog';

const shown = vi.hoisted(() => ({ success: [] as string[] }));
vi.mock('../../ui/toasts/toasts', () => ({
  toast: { success: (message: string) => shown.success.push(message), info: () => '', warn: () => '', error: () => '' },
}));

afterEach(() => {
  cleanup();
  shown.success.length = 0;
});

async function open(create: (feedback: { category: string; text: string; pageRef: string }) => Promise<unknown>) {
  const onClose = vi.fn();
  await renderInApp(<FeedbackDialog opened onClose={onClose} pageRef="cases" pageLabel="案件" />, {
    api: { main: { feedback: { create } } },
  });
  return onClose;
}

describe('feedback dialog', () => {
  it('sends the trimmed text with its category and page, thanks the user and closes', async () => {
    const user = userEvent.setup();
    const create = vi.fn(async () => ({ id: 'f-1' }));
    const onClose = await open(create);
    expect(screen.getByText('问题、建议或内容纠错都可以写在这里；会附上当前页面「案件」便于定位。')).toBeTruthy();

    await user.type(screen.getByLabelText('内容'), '  导出时页码错位  ');
    await user.click(screen.getByRole('button', { name: '提交' }));

    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(create).toHaveBeenCalledWith({ category: 'suggestion', text: '导出时页码错位', pageRef: 'cases' });
    expect(shown.success).toEqual(['反馈已提交，感谢']);
  });

  it('refuses text of only spaces without a call', async () => {
    const user = userEvent.setup();
    const create = vi.fn(async () => ({}));
    const onClose = await open(create);
    await user.type(screen.getByLabelText('内容'), '   ');
    await user.click(screen.getByRole('button', { name: '提交' }));
    expect(await screen.findByText('请写下你遇到的问题或建议')).toBeTruthy();
    expect(create).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("shows the service's refusal under the field and stays open", async () => {
    const user = userEvent.setup();
    const refusal = new ApiError({
      status: 400,
      code: 'VALIDATION_FAILED',
      message: '输入内容有误',
      details: { code: 'VALIDATION_FAILED', details: [{ field: 'text', message: '「反馈内容」不能超过 2000 个字符' }] },
    });
    const onClose = await open(async () => Promise.reject(refusal));
    await user.type(screen.getByLabelText('内容'), '很长的反馈');
    await user.click(screen.getByRole('button', { name: '提交' }));
    expect(await screen.findByText('输入内容有误：「反馈内容」不能超过 2000 个字符')).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    expect(shown.success).toEqual([]);
  });
});
