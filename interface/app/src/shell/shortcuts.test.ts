import { describe, expect, it } from 'vitest';
import { decideShortcut, type ShortcutKey, type ShortcutState } from './shortcuts';

const viewIds = ['workbench', 'chat', 'cases', 'workspaces', 'schedule', 'tools', 'import', 'recording', 'statutes'];
const idle: ShortcutState = { isMac: true, viewIds, settingsOpen: false, paletteOpen: false, dialogOpen: false, caseOpen: false };
const cmd = (key: string, extra: Partial<ShortcutKey> = {}): ShortcutKey => ({ key, metaKey: true, ctrlKey: false, shiftKey: false, ...extra });
const ctrl = (key: string, extra: Partial<ShortcutKey> = {}): ShortcutKey => ({ key, metaKey: false, ctrlKey: true, shiftKey: false, ...extra });
const plain = (key: string): ShortcutKey => ({ key, metaKey: false, ctrlKey: false, shiftKey: false });

describe('decideShortcut', () => {
  it.each<[string, ShortcutKey, Partial<ShortcutState>, ReturnType<typeof decideShortcut>]>([
    ['⌘3 opens the cases view', cmd('3'), {}, { kind: 'navigate', view: 'cases' }],
    ['⌘9 opens the statutes view', cmd('9'), {}, { kind: 'navigate', view: 'statutes' }],
    ['⌘3 with a dialog open does nothing', cmd('3'), { dialogOpen: true }, null],
    ['⌘K opens the palette', cmd('k'), {}, { kind: 'togglePalette' }],
    ['⌘K closes the open palette (itself a dialog)', cmd('K'), { paletteOpen: true, dialogOpen: true }, { kind: 'togglePalette' }],
    ['⌘K over another dialog does nothing', cmd('k'), { dialogOpen: true }, null],
    ['⌘1 with settings open does nothing', cmd('1'), { settingsOpen: true }, null],
    ['⌘, with settings open closes them', cmd(','), { settingsOpen: true }, { kind: 'closeSettings' }],
    ['⌘, with settings and a dialog open does nothing', cmd(','), { settingsOpen: true, dialogOpen: true }, null],
    ['⌘K with settings open does nothing', cmd('k'), { settingsOpen: true }, null],
    ['⌘, opens settings', cmd(','), {}, { kind: 'openSettings' }],
    ['⌘⇧S toggles the pane', cmd('S', { shiftKey: true }), {}, { kind: 'togglePane' }],
    ['⌘S without shift is not ours', cmd('s'), {}, null],
    ['Ctrl is not the modifier on macOS', ctrl('3'), {}, null],
    ['Ctrl+3 elsewhere', ctrl('3'), { isMac: false }, { kind: 'navigate', view: 'cases' }],
    ['⌘ is not the modifier elsewhere', cmd('3'), { isMac: false }, null],
    ['Escape closes an open case', plain('Escape'), { caseOpen: true }, { kind: 'closeCase' }],
    ['Escape inside a dialog leaves the case open', plain('Escape'), { caseOpen: true, dialogOpen: true }, null],
    ['Escape without an open case', plain('Escape'), {}, null],
    ['Escape closes settings before the case', plain('Escape'), { settingsOpen: true, caseOpen: true }, { kind: 'closeSettings' }],
    ['Escape in an account dialog over settings', plain('Escape'), { settingsOpen: true, dialogOpen: true }, null],
    ['keys during input-method composition', cmd('3', { isComposing: true }), {}, null],
  ])('%s', (_name, key, state, expected) => {
    expect(decideShortcut(key, { ...idle, ...state })).toEqual(expected);
  });
});
