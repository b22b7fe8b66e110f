// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { showFatalBanner } from './fatalBanner';
import { decideEnter } from '../ui/forms/enterKey';
import { isDialogOpen } from './shortcuts';
import { windowGesture } from './windowDrag';

function byId(id: string): Element {
  const el = document.getElementById(id);
  if (!el) throw new Error(`fixture lacks #${id}`);
  return el;
}

beforeEach(() => {
  document.body.innerHTML = `
    <nav data-window-drag>
      <div id="rail-gap"></div>
      <div data-drag-strip id="strip"></div>
      <button id="rail-button"><span id="rail-icon"></span></button>
      <div role="tab" id="tab"></div>
      <div data-no-drag><span id="marked"></span></div>
    </nav>
    <main><div id="content"></div></main>
    <form>
      <input id="single" type="text">
      <input id="check" type="checkbox">
      <textarea id="multi"></textarea>
      <div role="combobox" aria-expanded="true"><input id="combo" type="text"></div>
      <div role="listbox"><div role="option" id="option"></div></div>
      <button id="submit">x</button>
    </form>`;
});

describe('window dragging', () => {
  it.each([
    ['the rail background', 'rail-gap', 0, 1, 'drag'],
    ['a double press', 'rail-gap', 0, 2, 'maximize'],
    ['the secondary button', 'rail-gap', 2, 1, null],
    ['inside a button', 'rail-icon', 0, 1, null],
    ['a tab', 'tab', 0, 1, null],
    ['an element marked not draggable', 'marked', 0, 1, null],
    ['a drag strip (the host drags it)', 'strip', 0, 1, null],
    ['outside every drag zone', 'content', 0, 1, null],
  ])('%s', (_name, id, button, clicks, expected) => {
    expect(windowGesture(byId(id), button, clicks)).toBe(expected);
  });
});

describe('Enter in dialog forms', () => {
  const enter = (id: string, extra: Partial<Parameters<typeof decideEnter>[0]> = {}) =>
    decideEnter({ key: 'Enter', metaKey: false, ctrlKey: false, isComposing: false, target: byId(id), ...extra });

  it.each([
    ['a single-line input submits', 'single', {}, 'submit'],
    ['composing is swallowed', 'single', { isComposing: true }, 'swallow'],
    ['the IME key code is swallowed', 'single', { keyCode: 229 }, 'swallow'],
    ['a text area takes a new line', 'multi', {}, 'ignore'],
    ['⌘+Enter in a text area submits', 'multi', { metaKey: true }, 'submit'],
    ['Ctrl+Enter in a text area submits', 'multi', { ctrlKey: true }, 'submit'],
    ['an input inside an open combobox is swallowed', 'combo', {}, 'swallow'],
    ['an option is left to its list', 'option', {}, 'ignore'],
    ['a checkbox is not a text field', 'check', {}, 'ignore'],
    ['a button keeps its own Enter', 'submit', {}, 'ignore'],
    ['other keys are not ours', 'single', { key: 'a' }, 'ignore'],
  ])('%s', (_name, id, extra, expected) => {
    expect(enter(id, extra)).toBe(expected);
  });
});

describe('page state', () => {
  it('counts list boxes as open dialogs unless hidden by attribute or style', () => {
    const listbox = document.querySelector<HTMLElement>('[role="listbox"]');
    expect(isDialogOpen()).toBe(true);
    listbox?.setAttribute('hidden', '');
    expect(isDialogOpen()).toBe(false);
    listbox?.removeAttribute('hidden');
    listbox?.parentElement?.setAttribute('style', 'display: none');
    expect(isDialogOpen()).toBe(false);
  });

  it('shows only the first fatal error', () => {
    showFatalBanner('first');
    showFatalBanner('second');
    const banners = document.querySelectorAll('#fatal-error-banner');
    expect(banners).toHaveLength(1);
    expect(banners[0]?.textContent).toBe('未捕获错误：first');
  });
});
