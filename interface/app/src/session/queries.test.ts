import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { pollWhile } from './queries';

interface Run {
  status: string;
}

function queryWith(state: { data?: Run; dataUpdateCount: number; status: 'pending' | 'error' | 'success' }) {
  const query = new QueryClient().getQueryCache().build<Run, Error, Run, readonly unknown[]>(new QueryClient(), { queryKey: ['run'] });
  query.setState({ ...query.state, ...state });
  return query;
}

describe('polling with limits', () => {
  const interval = pollWhile<Run>((run) => run.status === 'running', { everyMs: 2000, maxPolls: 3 });
  it.each<[string, Parameters<typeof queryWith>[0], number | false]>([
    ['polls while the run is running', { data: { status: 'running' }, dataUpdateCount: 1, status: 'success' }, 2000],
    ['stops once the run has ended', { data: { status: 'done' }, dataUpdateCount: 1, status: 'success' }, false],
    ['stops after the last allowed answer', { data: { status: 'running' }, dataUpdateCount: 3, status: 'success' }, false],
    ['stops after a failure', { data: { status: 'running' }, dataUpdateCount: 1, status: 'error' }, false],
    ['waits for a first answer', { dataUpdateCount: 0, status: 'pending' }, false],
  ])('%s', (_name, state, expected) => {
    expect(interval(queryWith(state))).toBe(expected);
  });
});
