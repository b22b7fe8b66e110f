import { describe, expect, it } from 'vitest';
import { ApiError } from './errors.ts';
import { confirmConversationRun, isDraftingActive, pollUntil, type Sleep } from './runPolling.ts';

/** Answers in turn: a status text, or an error to throw. */
function scriptedRun(answers: (string | Error)[]) {
  let calls = 0;
  const getRun = async () => {
    calls += 1;
    const next = answers.shift();
    if (next instanceof Error) throw next;
    return { id: 'r', status: next };
  };
  return { getRun, calls: () => calls };
}

function recordingSleep() {
  const waits: number[] = [];
  const sleep: Sleep = async (ms) => {
    waits.push(ms);
  };
  return { waits, sleep };
}

describe('confirming a conversation run', () => {
  it.each<[string, (string | Error)[], string, number[]]>([
    ['terminal at once', ['completed'], 'terminal', []],
    ['active, then terminal', ['accepted', 'running', 'failed'], 'terminal', [800, 800]],
    ['failures retried on the same cadence', [new Error('x'), 'running', new Error('y'), 'stopped'], 'terminal', [800, 800, 800]],
    ['third failure is lost', [new Error('x'), 'running', new Error('y'), new Error('z')], 'lost', [800, 800, 800]],
    ['an answer without status counts as a failure', [new Error('x'), undefined as unknown as string, new Error('z')], 'lost', [800, 800]],
  ])('%s', async (_name, answers, outcome, waits) => {
    const run = scriptedRun(answers);
    const timing = recordingSleep();
    const result = await confirmConversationRun({ getRun: run.getRun, sleep: timing.sleep });
    expect(result.outcome).toBe(outcome);
    expect(timing.waits).toEqual(waits);
  });

  it('reports a lost run with the server message when there is one', async () => {
    const refusal = new ApiError({ status: 503, code: 'HTTP_503', message: '服务暂时不可用，请稍后再试' });
    const withMessage = await confirmConversationRun({ getRun: scriptedRun([refusal, refusal, refusal]).getRun, sleep: recordingSleep().sleep });
    expect(withMessage).toMatchObject({ outcome: 'lost', message: '服务暂时不可用，请稍后再试' });
    const plain = await confirmConversationRun({ getRun: scriptedRun([new Error('x'), new Error('x'), new Error('x')]).getRun, sleep: recordingSleep().sleep });
    expect(plain).toMatchObject({ outcome: 'lost', message: '回答状态获取失败，请重试' });
  });

  it('stops without confirming once aborted', async () => {
    const controller = new AbortController();
    const run = scriptedRun(['running', 'running', 'completed']);
    const sleep: Sleep = async () => controller.abort();
    await expect(confirmConversationRun({ getRun: run.getRun, sleep, signal: controller.signal })).resolves.toEqual({ outcome: 'aborted' });
    expect(run.calls()).toBe(1);
  });

  it('waits 800 ms in real time between polls', async () => {
    const run = scriptedRun(['running', 'completed']);
    const started = Date.now();
    await confirmConversationRun({ getRun: run.getRun, intervalMs: 30 });
    expect(Date.now() - started).toBeGreaterThanOrEqual(25);
  });
});

describe('polling a document until drafting settles', () => {
  function clock() {
    let now = 0;
    const sleep: Sleep = async (ms) => {
      now += ms;
    };
    return { now: () => now, sleep };
  }

  it('ends when the drafting status leaves requested/running', async () => {
    const statuses = ['requested', 'running', 'ready'];
    const time = clock();
    const result = await pollUntil({ load: async () => statuses.shift(), isDone: (s) => !isDraftingActive(s), ...time });
    expect(result).toEqual({ outcome: 'done', value: 'ready' });
    expect(time.now()).toBe(5000);
  });

  it('gives up after 300 s, keeping the last value and going on through failures', async () => {
    const time = clock();
    let calls = 0;
    const load = async () => {
      calls += 1;
      if (calls % 2 === 0) throw new Error('瞬断');
      return 'running';
    };
    const result = await pollUntil({ load, isDone: (s) => !isDraftingActive(s), ...time });
    expect(result).toMatchObject({ outcome: 'timeout', last: 'running' });
    expect(calls).toBe(121);
    expect(time.now()).toBe(300_000);
  });
});
