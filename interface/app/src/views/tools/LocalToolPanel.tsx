import { todayLocal, type FormValues, type LocalTool } from '@tavio/legal-calc';
import { useState } from 'react';
import { LocalToolFields, ToolLayout, type ToolLayoutKind } from '../../ui/calculator';

export interface LocalToolPanelProps {
  tool: LocalTool;
  layout: ToolLayoutKind;
  values: FormValues;
  onChange: (key: string, value: string) => void;
}

/** A local tool: recomputed on every keystroke from its values. */
export function LocalToolPanel({ tool, layout, values, onChange }: LocalToolPanelProps) {
  // "Today" for date words is fixed when the tool opens.
  const [today] = useState(() => todayLocal());
  const view = tool.view(values, today);
  return (
    <ToolLayout
      layout={layout}
      kicker={view.kicker}
      card={view.card}
      inputs={<LocalToolFields view={view} values={values} onChange={onChange} />}
    />
  );
}
