import { Button } from '@mantine/core';
import { IconArrowRight } from '@tabler/icons-react';
import { serverToolKey, todayLocal, type FormValues, type LocalTool } from '@tavio/legal-calc';
import { useState } from 'react';
import { LocalToolFields, ToolLayout, type ToolLayoutKind } from '../../ui/calculator';

export interface LocalToolPanelProps {
  tool: LocalTool;
  layout: ToolLayoutKind;
  values: FormValues;
  onChange: (key: string, value: string) => void;
  /** Shows a tool of the tools view by its key (a server calculator as "srv:{id}"). */
  onShowTool: (key: string) => void;
}

/** A local tool: recomputed on every keystroke from its values. */
export function LocalToolPanel({ tool, layout, values, onChange, onShowTool }: LocalToolPanelProps) {
  // "Today" for date words is fixed when the tool opens.
  const [today] = useState(() => todayLocal());
  const view = tool.view(values, today);
  const { pointer } = view;
  return (
    <ToolLayout
      layout={layout}
      kicker={view.kicker}
      card={view.card}
      inputs={
        <>
          <LocalToolFields view={view} values={values} onChange={onChange} today={today} />
          {pointer && (
            <div className="calc-run">
              <Button
                variant="light"
                rightSection={<IconArrowRight size={16} stroke={1.6} />}
                onClick={() => onShowTool(serverToolKey(pointer.serverCalculator))}
              >
                {pointer.label}
              </Button>
            </div>
          )}
        </>
      }
    />
  );
}
