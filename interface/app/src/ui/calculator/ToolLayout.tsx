import { TOOLS_DIRECTORY_TEXTS, type ResultCard } from '@tavio/legal-calc';
import type { ReactNode, Ref } from 'react';
import { NotePanel } from './NotePanel';
import { ResultCardView } from './ResultCardView';

export type ToolLayoutKind = 'page' | 'drawer';

export interface ToolLayoutProps {
  layout: ToolLayoutKind;
  /** The current section's name, above the input card. */
  kicker: string;
  inputs: ReactNode;
  card: ResultCard;
  /** The result card's element, for bringing it into view after a run. */
  resultRef?: Ref<HTMLElement>;
}

/**
 * A tool in the page (inputs left; result and note right) or in the drawer (result first,
 * then the inputs, then the note).
 */
export function ToolLayout({ layout, kicker, inputs, card, resultRef }: ToolLayoutProps) {
  const inputSection = (
    <div className="calc-inputs-column">
      <div className="calc-kicker">{kicker}</div>
      <div className="calc-card">{inputs}</div>
    </div>
  );
  const result = <ResultCardView ref={resultRef} card={card} />;
  if (layout === 'drawer') {
    return (
      <div className="calc-layout" data-layout="drawer">
        {result}
        {inputSection}
        <NotePanel note={card.note} />
      </div>
    );
  }
  return (
    <div className="calc-layout" data-layout="page">
      {inputSection}
      <div className="calc-result-column">
        <div className="calc-kicker">{TOOLS_DIRECTORY_TEXTS.resultKicker}</div>
        {result}
        <NotePanel note={card.note} />
      </div>
    </div>
  );
}
