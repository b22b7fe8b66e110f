// @vitest-environment happy-dom
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { appWrapper, fakeServices } from '../../testing/renderInApp';
import type { SnapshotLoadOptions } from './loadSnapshot';
import { caseListItem, emptySnapshot, type CaseListItem, type CaseSnapshot } from './snapshot';
import { useCaseSnapshot } from './useCaseSnapshot';

function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const named = (name: string): CaseSnapshot => ({
  ...emptySnapshot,
  cases: [caseListItem({ id: name, title: name }, undefined) as CaseListItem],
});

afterEach(cleanup);

async function mount(load: (options?: SnapshotLoadOptions) => Promise<CaseSnapshot>) {
  const services = await fakeServices();
  return { ...renderHook(() => useCaseSnapshot(load), { wrapper: appWrapper(services, null) }), services };
}

describe('case snapshot loads', () => {
  it('ignores an earlier reload that answers after a later one', async () => {
    const loads = [deferred<CaseSnapshot>(), deferred<CaseSnapshot>(), deferred<CaseSnapshot>()];
    let call = 0;
    const { result } = await mount(() => loads[call++]!.promise);
    await act(async () => loads[0]!.resolve(named('first')));
    await waitFor(() => expect(result.current.snapshot.cases[0]?.id).toBe('first'));
    let third: Promise<unknown> = Promise.resolve();
    act(() => {
      void result.current.reload();
      third = result.current.reload();
    });
    await act(async () => {
      loads[2]!.resolve(named('third'));
      await third;
    });
    expect(result.current.loading).toBe(false);
    await act(async () => loads[1]!.reject(new Error('late failure')));
    expect(result.current.snapshot.cases[0]?.id).toBe('third');
    expect(result.current.error).toBeNull();
  });

  it('shows the rows of a load still running, still loading, and hands the next load what is shown', async () => {
    const whole = deferred<CaseSnapshot>();
    const seen: (CaseSnapshot | undefined)[] = [];
    const { result } = await mount((options) => {
      seen.push(options?.earlier);
      options?.onPartial?.(named('rows only'));
      return seen.length === 1 ? whole.promise : Promise.resolve(named('again'));
    });
    await waitFor(() => expect(result.current.snapshot.cases[0]?.id).toBe('rows only'));
    expect(result.current.loading).toBe(true);
    await act(async () => whole.resolve(named('whole')));
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.snapshot.cases[0]?.id).toBe('whole');
    await act(async () => {
      await result.current.reload();
    });
    expect(seen.map((snapshot) => snapshot?.cases[0]?.id)).toEqual([undefined, 'whole']);
  });

  it('reports a failure with the list fallback and keeps the last good snapshot', async () => {
    let fail = false;
    const { result } = await mount(() => (fail ? Promise.reject(new Error('boom')) : Promise.resolve(named('kept'))));
    await waitFor(() => expect(result.current.snapshot.cases[0]?.id).toBe('kept'));
    fail = true;
    let answer: CaseSnapshot | null = emptySnapshot;
    await act(async () => {
      answer = await result.current.reload();
    });
    expect(answer).toBeNull();
    // A failure that is not a refusal is tried once more before the screen reports it.
    await waitFor(() => expect(result.current.error).toBe('案件列表加载失败，请重试'), { timeout: 5000 });
    expect(result.current.snapshot.cases[0]?.id).toBe('kept');
  });

  it('keeps each tenant apart in the cache', async () => {
    const { services } = await mount(async () => named('a'));
    await waitFor(() => expect(services.queryClient.getQueryData(['tenant', 'tenant-1', 'cases', 'snapshot'])).toBeTruthy());
    expect(services.queryClient.getQueryData(['tenant', 'tenant-2', 'cases', 'snapshot'])).toBeUndefined();
  });
});
