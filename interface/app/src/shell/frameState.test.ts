import { describe, expect, it } from 'vitest';
import { frameReducer, initialFrameState, type FrameEvent, type FrameState } from './frameState';

const run = (events: FrameEvent[], from: FrameState = initialFrameState('workbench')) => events.reduce(frameReducer, from);
const send = (view: string, action: string, stay = false): FrameEvent => ({ type: 'send', view, action, payload: action, stay });

describe('intents to views', () => {
  it.each<[string, FrameEvent[], { view: string; intent: string | null }]>([
    ['a sent intent switches to its view and waits there', [send('workspaces', 'new-doc')], { view: 'workspaces', intent: 'new-doc' }],
    ['an intent that stays keeps the current view', [send('tools', 'open-tool', true)], { view: 'workbench', intent: 'open-tool' }],
    ['navigating elsewhere drops an intent no view took', [send('tools', 'open-tool', true), { type: 'navigate', view: 'chat' }], { view: 'chat', intent: null }],
    ['taking the intent clears it', [send('cases', 'new'), { type: 'consumeIntent', serial: 1 }], { view: 'cases', intent: null }],
    [
      'a late consume of an earlier intent leaves the newer one',
      [send('cases', 'new'), { type: 'consumeIntent', serial: 1 }, send('cases', 'new'), { type: 'consumeIntent', serial: 1 }],
      { view: 'cases', intent: 'new' },
    ],
  ])('%s', (_name, events, expected) => {
    const state = run(events);
    expect({ view: state.view, intent: state.intent?.action ?? null }).toEqual(expected);
  });
});
