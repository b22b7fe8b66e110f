import { Button } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import {
  buildServerForm,
  collectServerInputs,
  initialServerValues,
  readServerRunResult,
  serverResultCard,
  type ServerCalculator,
  type ServerFormValues,
  type ServerRunResult,
} from '@tavio/legal-calc';
import { useEffect, useMemo, useRef, useState } from 'react';
import { ServerFields, ToolLayout } from '../../ui/calculator';
import { useServices } from '../../session/services';

/**
 * A server calculator: the form built from its schema, checked field by field on "计算",
 * then sent to the service; the answer fills the result card.
 */
export function ServerToolPanel({ calculator }: { calculator: ServerCalculator }) {
  const { api } = useServices();
  const fields = useMemo(() => buildServerForm(calculator.inputSchema), [calculator]);
  const [values, setValues] = useState<ServerFormValues>(() => initialServerValues(fields));
  const [result, setResult] = useState<ServerRunResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const latest = useRef(0);
  const resultCard = useRef<HTMLElement>(null);

  // On a long form the result sits out of sight: bring each new result into view.
  useEffect(() => {
    if (result) resultCard.current?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
  }, [result]);

  const compute = async () => {
    const collected = collectServerInputs(fields, values);
    if (!collected.ok) {
      setError(collected.message);
      return;
    }
    latest.current += 1;
    const number = latest.current;
    setRunning(true);
    setError(null);
    try {
      const answer = readServerRunResult(await api.main.calculators.run<unknown>(calculator.id, collected.inputs));
      if (number !== latest.current) return;
      setResult(answer);
      // An answer that is not a result is a failed run.
      if (!answer) setError('计算失败');
    } catch (failure) {
      if (number !== latest.current) return;
      setResult(null);
      setError(errorText(failure, '计算失败'));
    } finally {
      if (number === latest.current) setRunning(false);
    }
  };

  const inputs = (
    <>
      <ServerFields fields={fields} values={values} onChange={setValues} />
      <div className="calc-run">
        <Button onClick={() => void compute()} disabled={running}>
          {running ? '计算中…' : '计算'}
        </Button>
        {error && (
          <span className="calc-run-error" role="alert">
            {error}
          </span>
        )}
      </div>
    </>
  );
  return (
    <ToolLayout
      layout="page"
      kicker={calculator.label}
      card={serverResultCard(calculator, result)}
      inputs={inputs}
      resultRef={resultCard}
    />
  );
}
