import { Badge } from '@mantine/core';
import { IconHourglassLow } from '@tabler/icons-react';
import type { ResultCard } from '@tavio/legal-calc';
import type { Ref } from 'react';

/** The result of a calculator: the hint while there is no value, else the value with its rows. */
export function ResultCardView({ card, ref }: { card: ResultCard; ref?: Ref<HTMLElement> }) {
  if (card.value === null) {
    return (
      <section ref={ref} className="calc-result" aria-label={card.label} data-waiting="">
        <div className="calc-result-label">{card.label}</div>
        <div className="calc-result-wait">
          <IconHourglassLow size={16} stroke={1.6} aria-hidden />
          <span className="calc-result-hint">{card.hint}</span>
        </div>
      </section>
    );
  }
  return (
    <section ref={ref} className="calc-result" aria-label={card.label}>
      <div className="calc-result-head">
        <span className="calc-result-label">{card.label}</span>
        {card.chip && (
          <Badge variant="light" size="sm" className="calc-result-chip">
            {card.chip}
          </Badge>
        )}
      </div>
      <div className="calc-result-value" data-testid="calc-value">
        {card.prefix && <span className="calc-result-prefix">{card.prefix}</span>}
        <span>{card.value}</span>
        {card.suffix && <span className="calc-result-suffix">{card.suffix}</span>}
      </div>
      <div className="calc-result-hint">{card.hint}</div>
      {card.rows.length > 0 && (
        <dl className="calc-result-rows">
          {card.rows.map((row, index) => (
            <div key={`${row.label}-${index}`} className="calc-result-row">
              <dt>{row.label}</dt>
              <dd>{row.value}</dd>
            </div>
          ))}
        </dl>
      )}
    </section>
  );
}
