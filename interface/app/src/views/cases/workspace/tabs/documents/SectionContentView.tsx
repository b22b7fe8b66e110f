import { Badge, Group, List, Stack, Table, Text } from '@mantine/core';
import { Fragment } from 'react';
import { fieldLabel, placeholderRuns, shownRows, valueText, variantLabel, withoutMarkers, type SectionContent, type TemplateLabels } from './model';

/** Text with citation markers removed and 【待补：…】 highlighted; empty shows "—". */
export function ValueText({ value }: { value: string }) {
  const text = withoutMarkers(value);
  if (text.trim() === '') return <>—</>;
  return (
    <>
      {placeholderRuns(text).map((run, i) =>
        run.placeholder ? (
          <mark key={i} className="doc-placeholder">
            {run.text}
          </mark>
        ) : (
          <Fragment key={i}>{run.text}</Fragment>
        ),
      )}
    </>
  );
}

/** A filled field: its label beside its value. */
function FieldRow({ label, value }: { label: string; value: string }) {
  return (
    <Group gap="xs" wrap="nowrap" align="flex-start">
      <Text size="sm" c="dimmed" miw={110}>
        {label}
      </Text>
      <Text size="sm">
        <ValueText value={value} />
      </Text>
    </Group>
  );
}

const nothing = (
  <Text c="dimmed" size="sm">
    本节还没有内容
  </Text>
);

/** One section's content as the lawyer reads it. */
export function SectionContentView({ content, labels }: { content: SectionContent; labels: TemplateLabels }) {
  switch (content.kind) {
    case 'prose':
      return content.text.trim() === '' ? (
        nothing
      ) : (
        <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
          <ValueText value={content.text} />
        </Text>
      );
    case 'list':
      return content.items.length === 0 ? (
        nothing
      ) : (
        <List size="sm" spacing={4}>
          {content.items.map((item, i) => (
            <List.Item key={i}>
              <ValueText value={item} />
            </List.Item>
          ))}
        </List>
      );
    case 'table': {
      const rows = shownRows(content.rows);
      if (rows.length === 0) return nothing;
      if (content.columns.length <= 1) {
        return (
          <List type="ordered" size="sm" spacing={4}>
            {rows.map((row, i) => (
              <List.Item key={i}>
                <ValueText value={row[0] ?? ''} />
              </List.Item>
            ))}
          </List>
        );
      }
      return (
        <Table.ScrollContainer minWidth={content.columns.length * 240}>
          <Table withTableBorder withColumnBorders striped>
            <Table.Thead>
              <Table.Tr>
                {content.columns.map((column, i) => (
                  <Table.Th key={i}>{column}</Table.Th>
                ))}
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {rows.map((row, r) => (
                <Table.Tr key={r}>
                  {content.columns.map((_, c) => (
                    <Table.Td key={c}>
                      <ValueText value={row[c] ?? ''} />
                    </Table.Td>
                  ))}
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
        </Table.ScrollContainer>
      );
    }
    case 'form-fields': {
      const filled = content.fields.filter((f) => valueText(f.value).trim() !== '');
      const groups = (content.groups ?? []).filter((g) => g.entries.some((e) => e.fields.some((f) => valueText(f.value).trim() !== '')));
      if (filled.length === 0 && groups.length === 0) return nothing;
      return (
        <Stack gap="xs">
          {filled.map((field) => (
            <FieldRow key={field.key} label={fieldLabel(labels, field.key)} value={valueText(field.value)} />
          ))}
          {groups.map((group) => (
            <Stack key={group.key} gap={4}>
              <Text size="sm" fw={600}>
                {labels.groups[group.key]?.title ?? fieldLabel(labels, group.key)}
              </Text>
              {group.entries.map((entry, i) => (
                <Stack key={i} gap={2} pl="sm">
                  <Group gap="xs">
                    <Text size="sm" fw={500}>
                      {i + 1}
                    </Text>
                    {variantLabel(labels, group.key, entry.variant) && <Badge variant="light" size="sm">{variantLabel(labels, group.key, entry.variant)}</Badge>}
                  </Group>
                  {entry.fields
                    .filter((f) => valueText(f.value).trim() !== '')
                    .map((field) => (
                      <FieldRow key={field.key} label={fieldLabel(labels, field.key)} value={valueText(field.value)} />
                    ))}
                </Stack>
              ))}
            </Stack>
          ))}
        </Stack>
      );
    }
  }
}
