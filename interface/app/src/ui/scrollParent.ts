/** The nearest ancestor that scrolls vertically, else the page's scrolling element. */
export function scrollParent(element: Element | null): Element | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll' || overflow === 'overlay') return node;
  }
  return element?.ownerDocument.scrollingElement ?? null;
}
