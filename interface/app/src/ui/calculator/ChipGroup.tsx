import { chipIndexAfterKey } from '@tavio/legal-calc';
import { useRef, type KeyboardEvent } from 'react';

export interface ChipGroupProps {
  label: string;
  options: readonly string[];
  /** The chosen option; null when no chip is marked. */
  chosen: string | null;
  onChoose: (option: string) => void;
}

/**
 * Preset chips as one radio group: arrows move the choice (and the focus) with wrap-around,
 * and only the chosen chip, or the first when none is chosen, is reachable with Tab.
 */
export function ChipGroup({ label, options, chosen, onChoose }: ChipGroupProps) {
  const chips = useRef<(HTMLButtonElement | null)[]>([]);
  const chosenIndex = chosen === null ? -1 : options.indexOf(chosen);
  const tabStop = chosenIndex >= 0 ? chosenIndex : 0;

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const next = chipIndexAfterKey(index, event.key, options.length);
    if (next === null) return;
    event.preventDefault();
    onChoose(options[next]!);
    chips.current[next]?.focus();
  };

  return (
    <div className="calc-field">
      <div className="calc-field-label">
        {label}
      </div>
      <div className="calc-chips" role="radiogroup" aria-label={label}>
        {options.map((option, index) => (
          <button
            key={option}
            ref={(element) => {
              chips.current[index] = element;
            }}
            type="button"
            role="radio"
            className="calc-chip"
            aria-checked={index === chosenIndex}
            data-checked={index === chosenIndex || undefined}
            tabIndex={index === tabStop ? 0 : -1}
            onClick={() => onChoose(option)}
            onKeyDown={(event) => onKeyDown(event, index)}
          >
            {option}
          </button>
        ))}
      </div>
    </div>
  );
}
