// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { emptySnapshot, type CaseListItem, type CaseSnapshot } from './cases/caseSnapshot';
import { caseListItem } from './cases/snapshot';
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

describe('case snapshot loads', () => {
  it('ignores an earlier load that answers after a later one', async () => {
    const loads = [deferred<CaseSnapshot>(), deferred<CaseSnapshot>()];
    let call = 0;
    const { result } = renderHook(() => useCaseSnapshot(() => loads[call++]!.promise));
    let first: Promise<unknown> = Promise.resolve();
    let second: Promise<unknown> = Promise.resolve();
    act(() => {
      first = result.current.reload();
      second = result.current.reload();
    });
    await act(async () => {
      loads[1]!.resolve(named('second'));
      await second;
    });
    expect(result.current.loading).toBe(false);
    await act(async () => {
      loads[0]!.reject(new Error('late failure'));
      await first;
    });
    expect(result.current.snapshot.cases[0]?.id).toBe('second');
    expect(result.current.error).toBeNull();
  });

  it('reports a failure of the newest load with the list fallback', async () => {
    const { result } = renderHook(() => useCaseSnapshot(() => Promise.reject(new Error('boom'))));
    await act(async () => {
      await result.current.reload();
    });
    expect(result.current.error).toBe('案件列表加载失败，请重试');
  });
});
