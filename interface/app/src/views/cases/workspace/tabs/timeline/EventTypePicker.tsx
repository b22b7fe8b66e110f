import { Button, Group, Select, Stack, Text, type ComboboxItem, type ComboboxItemGroup, type OptionsFilter } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useMemo } from 'react';
import type { EventType } from '../../procedure/eventFields';
import { groupEvents, quickChoices } from '../../procedure/eventGroups';

export interface EventTypePickerProps {
  types: readonly EventType[];
  track: JsonRecord | null | undefined;
  stageCode: string;
  value: string | null;
  onChange: (code: string) => void;
}

/** The event types of the track: quick choices of the current stage, then every group in a searchable list. */
export function EventTypePicker({ types, track, stageCode, value, onChange }: EventTypePickerProps) {
  const groups = useMemo(() => groupEvents(types, track), [types, track]);
  const quick = useMemo(() => quickChoices(types, stageCode), [types, stageCode]);
  const data: ComboboxItemGroup<ComboboxItem>[] = groups.map((group) => ({
    group: group.label,
    items: group.events.map((type) => ({ value: type.code, label: type.name })),
  }));
  // Typing matches an event's name or code, case-insensitively.
  const filter: OptionsFilter = ({ options, search }) => {
    const needle = search.trim().toLowerCase();
    const chosenName = types.find((t) => t.code === value)?.name.toLowerCase();
    if (!needle || needle === chosenName) return options;
    return options
      .map((option) => {
        if (!('group' in option)) return option;
        return {
          ...option,
          items: option.items.filter((item) => item.label.toLowerCase().includes(needle) || item.value.toLowerCase().includes(needle)),
        };
      })
      .filter((option) => !('group' in option) || option.items.length > 0);
  };
  return (
    <Stack gap={6}>
      {quick.length > 0 && (
        <Stack gap={4}>
          <Text size="xs" c="dimmed">
            常用事件
          </Text>
          <Group gap={6}>
            {quick.map((type) => (
              <Button
                key={type.code}
                size="compact-sm"
                radius="xl"
                variant={type.code === value ? 'filled' : 'default'}
                aria-pressed={type.code === value}
                onClick={() => onChange(type.code)}
              >
                {type.name}
              </Button>
            ))}
          </Group>
        </Stack>
      )}
      <Select
        label="事件类型"
        required
        searchable
        placeholder="输入关键字，或从列表里选"
        nothingFoundMessage="没有匹配的事件"
        data={data}
        filter={filter}
        value={value}
        onChange={(code) => code && onChange(code)}
        allowDeselect={false}
        maxDropdownHeight={320}
      />
    </Stack>
  );
}
