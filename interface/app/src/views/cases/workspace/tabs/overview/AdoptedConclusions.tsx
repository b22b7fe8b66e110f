import { Button, Group, Stack, Text } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useCallback, useEffect, useState } from 'react';
import { useServices } from '../../../../../frame';
import { shortDateTime } from '../../../../../frame/cases/dates';
import { text } from '../../../../../frame/cases/snapshot';
import { withoutMarkers } from './overviewText';

/** "采纳的结论": answers adopted into the overview, each removable. */
export function AdoptedConclusions({ matterId }: { matterId: string }) {
  const { api } = useServices();
  const [list, setList] = useState<JsonRecord[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [removing, setRemoving] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      const found = await api.main.overview.conclusions.list<JsonRecord[]>(matterId);
      setList(Array.isArray(found) ? found : []);
      setError(null);
    } catch (err) {
      setError(errorText(err, '采纳结论加载失败'));
    }
  }, [api, matterId]);

  useEffect(() => {
    void load();
  }, [load]);

  if (list.length === 0 && !error) return null;
  const remove = async (id: string) => {
    setRemoving(id);
    try {
      await api.main.overview.conclusions.remove(matterId, id);
      await load();
    } catch (err) {
      setError(errorText(err, '移除失败'));
    } finally {
      setRemoving(null);
    }
  };

  return (
    <section aria-label="采纳的结论">
      <Text fw={600} size="sm" mb={4}>
        采纳的结论 · {list.length}
      </Text>
      {error && <Text size="xs" c="red">{error}</Text>}
      <Stack gap={0}>
        {list.map((c) => {
          const sources = Array.isArray(c.sources) ? c.sources.length : 0;
          return (
            <Group key={text(c.id)} className="workspace-row" justify="space-between" wrap="nowrap" align="flex-start">
              <div>
                <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>{withoutMarkers(c.text)}</Text>
                <Text size="xs" c="dimmed">
                  {shortDateTime(c.adoptedAt)} 采纳{sources > 0 ? ` · 依据 ${sources} 条` : ''}
                </Text>
              </div>
              <Button size="compact-xs" variant="subtle" color="red" disabled={removing !== null} onClick={() => void remove(text(c.id))}>
                移除结论
              </Button>
            </Group>
          );
        })}
      </Stack>
    </section>
  );
}
