import { ActionIcon, Button, Group, Select, Stack, Text, TextInput, Textarea } from '@mantine/core';
import { IconTrash } from '@tabler/icons-react';
import { useState, type KeyboardEvent } from 'react';
import { fieldLabel, listItems, savedFieldValue, savedRows, valueText, variantLabel, type FieldValue, type Section, type SectionContent, type TemplateLabels } from './model';

interface EditorProps {
  section: Section;
  labels: TemplateLabels;
  busy: boolean;
  onSave: (content: SectionContent) => void;
  onCancel: () => void;
}

const submitOn = (multiLine: boolean, save: () => void) => (event: KeyboardEvent) => {
  if (event.nativeEvent.isComposing || event.key !== 'Enter') return;
  if (multiLine && !(event.metaKey || event.ctrlKey)) return;
  event.preventDefault();
  save();
};

function Buttons({ busy, onCancel, onSave, tooltip }: { busy: boolean; onCancel: () => void; onSave: () => void; tooltip: string }) {
  return (
    <Group justify="flex-end" gap="sm">
      <Button variant="default" onClick={onCancel} disabled={busy}>
        取消
      </Button>
      <Button onClick={onSave} disabled={busy} title={tooltip}>
        {busy ? '保存中…' : '保存为新版本'}
      </Button>
    </Group>
  );
}

function TextEditor({ section, busy, onSave, onCancel }: EditorProps) {
  const isList = section.content.kind === 'list';
  const initial = section.content.kind === 'prose' ? section.content.text : section.content.kind === 'list' ? section.content.items.join('\n') : '';
  const [text, setText] = useState(initial);
  const save = () => onSave(isList ? { kind: 'list', items: listItems(text) } : { kind: 'prose', text });
  return (
    <Stack gap="sm">
      <Textarea
        aria-label={section.title}
        value={text}
        onChange={(e) => setText(e.currentTarget.value)}
        minRows={isList ? 6 : 8}
        autosize
        description={isList ? '每行一条' : undefined}
        onKeyDown={submitOn(true, save)}
      />
      <Buttons busy={busy} onCancel={onCancel} onSave={save} tooltip="⌘/Ctrl+Enter 保存" />
    </Stack>
  );
}

function FieldInput({ field, labels, prefix, onChange, onSubmit }: { field: FieldValue; labels: TemplateLabels; prefix: string; onChange: (value: string) => void; onSubmit: () => void }) {
  const meta = labels.fields[field.key] ?? {};
  const label = prefix + fieldLabel(labels, field.key);
  const current = valueText(field.value);
  if (meta.type === 'enum' && meta.options && meta.options.length > 0) {
    const options = meta.options.includes(current) || current === '' ? meta.options : [...meta.options, current];
    return <Select label={label} description={meta.hint} placeholder="请选择" data={options} value={current || null} onChange={(v) => onChange(v ?? '')} clearable />;
  }
  if (meta.type === 'date' && (current === '' || /^\d{4}-\d{2}-\d{2}$/.test(current))) {
    return <TextInput type="date" label={label} description={meta.hint} value={current} onChange={(e) => onChange(e.currentTarget.value)} onKeyDown={submitOn(false, onSubmit)} />;
  }
  return <TextInput label={label} description={meta.hint} value={current} onChange={(e) => onChange(e.currentTarget.value)} onKeyDown={submitOn(false, onSubmit)} />;
}

function FormFieldsEditor({ section, labels, busy, onSave, onCancel }: EditorProps) {
  const start = section.content.kind === 'form-fields' ? section.content : { kind: 'form-fields' as const, fields: [], groups: [] };
  const [content, setContent] = useState(start);
  const setTop = (index: number, value: string) =>
    setContent((c) => ({ ...c, fields: c.fields.map((f, i) => (i === index ? { ...f, value } : f)) }));
  const setEntry = (g: number, e: number, index: number, value: string) =>
    setContent((c) => ({
      ...c,
      groups: (c.groups ?? []).map((group, gi) =>
        gi !== g ? group : { ...group, entries: group.entries.map((entry, ei) => (ei !== e ? entry : { ...entry, fields: entry.fields.map((f, fi) => (fi === index ? { ...f, value } : f)) })) },
      ),
    }));
  const normalise = (fields: FieldValue[]) => fields.map((f) => ({ key: f.key, value: typeof f.value === 'string' ? savedFieldValue(f.value) : f.value }));
  const save = () =>
    onSave({
      kind: 'form-fields',
      fields: normalise(content.fields),
      groups: (content.groups ?? []).map((g) => ({ key: g.key, entries: g.entries.map((e) => ({ variant: e.variant, fields: normalise(e.fields) })) })),
    });
  return (
    <Stack gap="sm">
      {content.fields.map((field, i) => (
        <FieldInput key={field.key} field={field} labels={labels} prefix="" onChange={(v) => setTop(i, v)} onSubmit={save} />
      ))}
      {(content.groups ?? []).map((group, g) =>
        group.entries.map((entry, e) => (
          <Stack key={group.key + e} gap="xs">
            <Text size="sm" fw={600}>
              {(labels.groups[group.key]?.title ?? group.key) + ' ' + (e + 1) + (variantLabel(labels, group.key, entry.variant) ? ' · ' + variantLabel(labels, group.key, entry.variant) : '')}
            </Text>
            {entry.fields.map((field, i) => (
              <FieldInput key={field.key} field={field} labels={labels} prefix="" onChange={(v) => setEntry(g, e, i, v)} onSubmit={save} />
            ))}
          </Stack>
        )),
      )}
      <Text size="xs" c="dimmed">
        留空的字段视为未填，不会出现在文书里
      </Text>
      <Buttons busy={busy} onCancel={onCancel} onSave={save} tooltip="Enter / ⌘Enter 保存" />
    </Stack>
  );
}

function TableEditor({ section, busy, onSave, onCancel }: EditorProps) {
  const start = section.content.kind === 'table' ? section.content : { kind: 'table' as const, columns: [], rows: [] };
  const width = Math.max(start.columns.length, 1);
  const [rows, setRows] = useState<string[][]>(start.rows.map((row) => Array.from({ length: width }, (_, i) => row[i] ?? '')));
  const set = (r: number, c: number, value: string) => setRows((all) => all.map((row, ri) => (ri !== r ? row : row.map((cell, ci) => (ci === c ? value : cell)))));
  const save = () => onSave({ kind: 'table', columns: start.columns, rows: savedRows(rows, start.columns.length) });
  return (
    <Stack gap="sm">
      {rows.map((row, r) => (
        <Group key={r} align="flex-end" gap="xs" wrap="nowrap">
          {row.map((cell, c) => (
            <Textarea
              key={c}
              style={{ flex: 1 }}
              label={'第 ' + (r + 1) + ' 行' + (start.columns[c] ?? '')}
              value={cell}
              minRows={width === 1 ? 3 : 2}
              autosize
              onChange={(e) => set(r, c, e.currentTarget.value)}
              onKeyDown={submitOn(true, save)}
            />
          ))}
          <ActionIcon variant="subtle" color="red" aria-label={'删除第 ' + (r + 1) + ' 行'} onClick={() => setRows((all) => all.filter((_, i) => i !== r))}>
            <IconTrash size={16} />
          </ActionIcon>
        </Group>
      ))}
      <Group>
        <Button variant="light" size="xs" onClick={() => setRows((all) => [...all, Array.from({ length: width }, () => '')])}>
          添加一行
        </Button>
      </Group>
      <Buttons busy={busy} onCancel={onCancel} onSave={save} tooltip="⌘/Ctrl+Enter 保存" />
    </Stack>
  );
}

/** The editor of one section by its content kind; saving writes a new version. */
export function SectionEditor(props: EditorProps) {
  switch (props.section.content.kind) {
    case 'prose':
    case 'list':
      return <TextEditor {...props} />;
    case 'table':
      return <TableEditor {...props} />;
    case 'form-fields':
      return <FormFieldsEditor {...props} />;
  }
}
