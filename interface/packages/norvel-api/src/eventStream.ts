/** One framed event of a text/event-stream. */
export interface SseEvent {
  data: string;
  event?: string;
  id?: string;
}

interface OpenEvent {
  data: string[];
  event?: string;
  id?: string;
}

function emptyEvent(): OpenEvent {
  return { data: [] };
}

/** Applies one non-empty line to the open event. Comment lines and unknown fields change nothing. */
function applyLine(open: OpenEvent, line: string): void {
  if (line.startsWith(':')) return;
  const colon = line.indexOf(':');
  const field = colon === -1 ? line : line.slice(0, colon);
  let value = colon === -1 ? '' : line.slice(colon + 1);
  if (value.startsWith(' ')) value = value.slice(1);
  if (field === 'data') open.data.push(value);
  else if (field === 'event') open.event = value;
  else if (field === 'id') open.id = value;
}

/** Closes the open event at a blank line; an event without data lines produces nothing. */
function closeEvent(open: OpenEvent, events: SseEvent[]): void {
  if (open.data.length === 0) return;
  const event: SseEvent = { data: open.data.join('\n') };
  if (open.event !== undefined) event.event = open.event;
  if (open.id !== undefined) event.id = open.id;
  events.push(event);
}

const LINE_END = /[\r\n]/g;

/**
 * Frames the buffered text into events. `rest` is the text from just after the last blank line:
 * an unfinished event is parsed again, whole, once more text has arrived. A trailing CR is not yet
 * a line end, since the next chunk may begin with its LF.
 */
export function parseEventStream(text: string): { events: SseEvent[]; rest: string } {
  const start = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  const limit = text.endsWith('\r') ? text.length - 1 : text.length;
  const events: SseEvent[] = [];
  let open = emptyEvent();
  let consumed = start;
  let position = start;
  const lineEnd = new RegExp(LINE_END);
  while (position < limit) {
    lineEnd.lastIndex = position;
    const found = lineEnd.exec(text);
    if (!found || found.index >= limit) break;
    const end = found.index;
    const next = text.charCodeAt(end) === 13 && text.charCodeAt(end + 1) === 10 ? end + 2 : end + 1;
    const line = text.slice(position, end);
    if (line === '') {
      closeEvent(open, events);
      open = emptyEvent();
      consumed = next;
    } else {
      applyLine(open, line);
    }
    position = next;
  }
  return { events, rest: text.slice(consumed) };
}

/**
 * The same framing, fed chunk by chunk: each character is looked at once, so a long stream (or a
 * long event arriving in many small chunks) costs time in proportion to its length.
 */
export class EventStreamDecoder {
  #lineParts: string[] = [];
  #heldCarriageReturn = false;
  #started = false;
  #open = emptyEvent();

  push(chunk: string): SseEvent[] {
    const events: SseEvent[] = [];
    let position = 0;
    if (!this.#started && chunk.length > 0) {
      this.#started = true;
      if (chunk.charCodeAt(0) === 0xfeff) position = 1;
    }
    if (this.#heldCarriageReturn && position < chunk.length) {
      this.#heldCarriageReturn = false;
      this.#completeLine('', events);
      if (chunk.charCodeAt(position) === 10) position += 1;
    }
    const lineEnd = new RegExp(LINE_END);
    while (position < chunk.length) {
      lineEnd.lastIndex = position;
      const found = lineEnd.exec(chunk);
      if (!found) {
        this.#lineParts.push(chunk.slice(position));
        break;
      }
      const end = found.index;
      if (chunk.charCodeAt(end) === 13 && end === chunk.length - 1) {
        // Held until the next chunk shows whether an LF follows.
        this.#lineParts.push(chunk.slice(position, end));
        this.#heldCarriageReturn = true;
        break;
      }
      this.#completeLine(chunk.slice(position, end), events);
      position = chunk.charCodeAt(end) === 13 && chunk.charCodeAt(end + 1) === 10 ? end + 2 : end + 1;
    }
    return events;
  }

  #completeLine(lastPart: string, events: SseEvent[]): void {
    let line = lastPart;
    if (this.#lineParts.length > 0) {
      this.#lineParts.push(lastPart);
      line = this.#lineParts.join('');
      this.#lineParts = [];
    }
    if (line === '') {
      closeEvent(this.#open, events);
      this.#open = emptyEvent();
    } else {
      applyLine(this.#open, line);
    }
  }
}
