import { TOOLS_DIRECTORY_TEXTS } from '@tavio/legal-calc';

/** The "计算依据" panel with a tool's legal note. */
export function NotePanel({ note }: { note: string }) {
  if (note === '') return null;
  return (
    <section className="calc-note" aria-label={TOOLS_DIRECTORY_TEXTS.notePanel}>
      <div className="calc-note-title">{TOOLS_DIRECTORY_TEXTS.notePanel}</div>
      <p className="calc-note-text">{note}</p>
    </section>
  );
}
