import { SegmentedControl } from '@mantine/core';
import { readField, type CalendarDate, type ToolView } from '@tavio/legal-calc';
import { ChipGroup } from './ChipGroup';
import { TextField } from './TextField';

export interface LocalToolFieldsProps {
  view: ToolView;
  values: Readonly<Record<string, string>>;
  onChange: (key: string, value: string) => void;
  /** What date words such as "今天" read as. */
  today: CalendarDate;
}

/** The tabs and fields of a local tool, as the tool describes them for the current values. */
export function LocalToolFields({ view, values, onChange, today }: LocalToolFieldsProps) {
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
      {view.fields.map((field) => {
        if (field.type === 'chips') {
          return (
            <ChipGroup
              key={`${field.key}:${field.label}`}
              label={field.label}
              options={field.options}
              chosen={field.chosen}
              onChoose={(option) => onChange(field.key, option)}
            />
          );
        }
        const value = values[field.key] ?? '';
        return (
          <div key={field.key} className="calc-field-slot" data-half={field.half || undefined}>
            <TextField
              label={field.label}
              value={value}
              onChange={(next) => onChange(field.key, next)}
              placeholder={field.placeholder}
              prefix={field.prefix}
              suffix={field.suffix}
              reading={readField(field.input, value, today)}
            />
          </div>
        );
      })}
    </div>
  );
}
