// Desktop mode: pressing on the empty parts of the rail, pane headers, page
// headings and the settings side bar moves the window, as a title bar would.

/** Containers whose empty areas drag the window. */
export const dragZoneSelector = '[data-window-drag]';
/** Strips the host drags by itself. */
export const dragStripSelector = '[data-drag-strip]';

const interactiveSelector = [
  'button',
  'a',
  'input',
  'textarea',
  'select',
  'label',
  '[role="button"]',
  '[role="tab"]',
  '[role="menuitem"]',
  '[role="option"]',
  '[role="combobox"]',
  '[contenteditable=""]',
  '[contenteditable="true"]',
  '[data-no-drag]',
].join(', ');

export type WindowGesture = 'drag' | 'maximize' | null;

export function windowGesture(target: EventTarget | null, button: number, clickCount: number): WindowGesture {
  if (button !== 0 || !(target instanceof Element)) return null;
  if (!target.closest(dragZoneSelector)) return null;
  if (target.closest(interactiveSelector) || target.closest(dragStripSelector)) return null;
  return clickCount >= 2 ? 'maximize' : 'drag';
}

export function installWindowDrag(
  invoke: (command: string, args: Record<string, unknown>) => Promise<unknown>,
  windowLabel: () => string,
  doc: Document = document,
): () => void {
  const onMouseDown = (event: MouseEvent) => {
    const gesture = windowGesture(event.target, event.button, event.detail);
    if (!gesture) return;
    const command = gesture === 'maximize' ? 'plugin:window|toggle_maximize' : 'plugin:window|start_dragging';
    invoke(command, { label: windowLabel() }).catch(() => undefined);
  };
  doc.addEventListener('mousedown', onMouseDown);
  return () => doc.removeEventListener('mousedown', onMouseDown);
}
