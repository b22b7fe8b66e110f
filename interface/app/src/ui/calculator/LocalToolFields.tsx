import { SegmentedControl } from '@mantine/core';
import type { ToolView } from '@tavio/legal-calc';
import { ChipGroup } from './ChipGroup';
import { TextField } from './TextField';

export interface LocalToolFieldsProps {
  view: ToolView;
  values: Readonly<Record<string, string>>;
  onChange: (key: string, value: string) => void;
}

/** The tabs and fields of a local tool, as the tool describes them for the current values. */
export function LocalToolFields({ view, values, onChange }: LocalToolFieldsProps) {
  const { tabs } = view;
  return (
    <div className="calc-fields">
      {tabs && (
        <SegmentedControl
          aria-label={tabs.label}
          fullWidth
          data={[...tabs.options]}
          value={tabs.chosen}
          onChange={(value) => onChange(tabs.key, value)}
        />
      )}
      {view.fields.map((field) =>
        field.type === 'chips' ? (
          <ChipGroup
            key={`${field.key}:${field.label}`}
            label={field.label}
            options={field.options}
            chosen={field.chosen}
            onChoose={(option) => onChange(field.key, option)}
          />
        ) : (
          <div key={field.key} className="calc-field-slot" data-half={field.half || undefined}>
            <TextField
              label={field.label}
              value={values[field.key] ?? ''}
              onChange={(value) => onChange(field.key, value)}
              placeholder={field.placeholder}
              prefix={field.prefix}
              suffix={field.suffix}
            />
          </div>
        ),
      )}
    </div>
  );
}
