// How the Enter key behaves inside every dialog form of the interface.

export type EnterDecision = 'submit' | 'swallow' | 'ignore';

export interface EnterKeyEvent {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  isComposing: boolean;
  keyCode?: number;
  target: EventTarget | null;
}

const singleLineTypes = new Set(['text', 'email', 'password', 'search', 'tel', 'url', 'number', '']);

function isSingleLineInput(el: Element): boolean {
  return el instanceof HTMLInputElement && singleLineTypes.has(el.type);
}

const popupContext = '[role="combobox"], [role="listbox"], [role="option"], [role="menu"], [aria-expanded="true"]';

export function decideEnter(event: EnterKeyEvent): EnterDecision {
  if (event.key !== 'Enter') return 'ignore';
  // 229 is what browsers report for keys that an input method consumes.
  if (event.isComposing || event.keyCode === 229) return 'swallow';
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return 'ignore';
  if (target instanceof HTMLTextAreaElement) return event.metaKey || event.ctrlKey ? 'submit' : 'ignore';
  if (target.closest(popupContext)) return isSingleLineInput(target) ? 'swallow' : 'ignore';
  return isSingleLineInput(target) ? 'submit' : 'ignore';
}
