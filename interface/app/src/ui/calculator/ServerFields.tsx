import { ActionIcon, Button, Switch } from '@mantine/core';
import { IconPlus, IconTrash } from '@tabler/icons-react';
import {
  defaultScalarValues,
  readField,
  scalarInputKind,
  todayLocal,
  type GroupField,
  type GroupValue,
  type ListField,
  type ListValue,
  type ScalarField,
  type ScalarValue,
  type ScalarValues,
  type ServerField,
  type ServerFieldValue,
  type ServerFormValues,
  type VariantField,
  type VariantValue,
} from '@tavio/legal-calc';
import { ChipGroup } from './ChipGroup';
import { DatePickerField } from './DatePickerField';
import { TextField } from './TextField';

export interface ServerFieldsProps {
  fields: readonly ServerField[];
  values: ServerFormValues;
  onChange: (values: ServerFormValues) => void;
}

/** The form of a server calculator, built from its schema: scalars, variants, groups and lists. */
export function ServerFields({ fields, values, onChange }: ServerFieldsProps) {
  const set = (key: string, value: ServerFieldValue) => onChange({ ...values, [key]: value });
  return (
    <div className="calc-fields">
      {fields.map((field) => {
        const value = values[field.key];
        switch (field.shape) {
          case 'scalar':
            return (
              <ScalarInput key={field.key} field={field} value={scalarOf(value, field)} onChange={(next) => set(field.key, next)} />
            );
          case 'variant':
            return <VariantInput key={field.key} field={field} value={value as VariantValue} onChange={(next) => set(field.key, next)} />;
          case 'group':
            return <GroupInput key={field.key} field={field} value={value as GroupValue} onChange={(next) => set(field.key, next)} />;
          case 'list':
            return <ListInput key={field.key} field={field} value={(value as ListValue) ?? []} onChange={(next) => set(field.key, next)} />;
        }
      })}
    </div>
  );
}

const scalarOf = (value: unknown, field: ScalarField): ScalarValue =>
  typeof value === 'string' || typeof value === 'boolean' ? value : field.defaultValue;

function ScalarInput({ field, value, onChange }: { field: ScalarField; value: ScalarValue; onChange: (value: ScalarValue) => void }) {
  if (field.kind === 'boolean') {
    return (
      <div className="calc-field-slot">
        <Switch label={field.label} checked={value === true} onChange={(event) => onChange(event.currentTarget.checked)} />
      </div>
    );
  }
  const text = typeof value === 'string' ? value : '';
  const label = field.required ? field.label : `${field.label}（可不填）`;
  if (field.kind === 'date') {
    return (
      <div className="calc-field-slot">
        <DatePickerField label={label} value={text} onChange={onChange} />
      </div>
    );
  }
  const input = scalarInputKind(field);
  const money = input === 'amount';
  return (
    <div className="calc-field-slot">
      <TextField
        label={label}
        value={text}
        onChange={onChange}
        placeholder={money || input === 'number' ? '0' : undefined}
        prefix={money ? '¥' : undefined}
        reading={money ? readField('amount', text, todayLocal()) : undefined}
      />
    </div>
  );
}

function ScalarInputs({ fields, values, onChange }: { fields: readonly ScalarField[]; values: ScalarValues; onChange: (values: ScalarValues) => void }) {
  return (
    <>
      {fields.map((field) => (
        <ScalarInput
          key={field.key}
          field={field}
          value={scalarOf(values[field.key], field)}
          onChange={(next) => onChange({ ...values, [field.key]: next })}
        />
      ))}
    </>
  );
}

function VariantInput({ field, value, onChange }: { field: VariantField; value: VariantValue | undefined; onChange: (value: VariantValue) => void }) {
  const variant = field.variants.find((v) => v.kind === value?.kind) ?? field.variants[0]!;
  const values = value?.kind === variant.kind ? value.values : defaultScalarValues(variant.fields);
  return (
    <>
      <ChipGroup
        label={field.label}
        options={field.variants.map((v) => v.label)}
        chosen={variant.label}
        onChoose={(label) => {
          const next = field.variants.find((v) => v.label === label) ?? variant;
          if (next.kind !== variant.kind) onChange({ kind: next.kind, values: defaultScalarValues(next.fields) });
        }}
      />
      <ScalarInputs fields={variant.fields} values={values} onChange={(next) => onChange({ kind: variant.kind, values: next })} />
    </>
  );
}

function GroupInput({ field, value, onChange }: { field: GroupField; value: GroupValue | undefined; onChange: (value: GroupValue) => void }) {
  const current: GroupValue = value ?? { enabled: field.required, values: defaultScalarValues(field.fields) };
  return (
    <fieldset className="calc-frame">
      <legend className="calc-frame-title">{field.label}</legend>
      {!field.required && (
        <Switch
          className="calc-frame-switch"
          aria-label={`计入${field.label}`}
          label={current.enabled ? '计入' : '不计入'}
          checked={current.enabled}
          onChange={(event) => onChange({ ...current, enabled: event.currentTarget.checked })}
        />
      )}
      {current.enabled && (
        <div className="calc-fields">
          <ScalarInputs fields={field.fields} values={current.values} onChange={(next) => onChange({ ...current, values: next })} />
        </div>
      )}
    </fieldset>
  );
}

function ListInput({ field, value, onChange }: { field: ListField; value: ListValue; onChange: (value: ListValue) => void }) {
  return (
    <fieldset className="calc-frame">
      <legend className="calc-frame-title">{field.required ? field.label : `${field.label}（可不填）`}</legend>
      {value.map((item, index) => (
        <div key={index} className="calc-list-item">
          <div className="calc-list-item-head">
            <span>
              {field.label} {index + 1}
            </span>
            <ActionIcon
              variant="subtle"
              color="gray"
              aria-label={`删除第 ${index + 1} 项`}
              onClick={() => onChange(value.filter((_, i) => i !== index))}
            >
              <IconTrash size={16} stroke={1.6} />
            </ActionIcon>
          </div>
          <div className="calc-fields">
            <ScalarInputs
              fields={field.fields}
              values={item}
              onChange={(next) => onChange(value.map((entry, i) => (i === index ? next : entry)))}
            />
          </div>
        </div>
      ))}
      <Button
        variant="light"
        size="xs"
        leftSection={<IconPlus size={14} />}
        onClick={() => onChange([...value, defaultScalarValues(field.fields)])}
      >
        添加一项
      </Button>
    </fieldset>
  );
}
