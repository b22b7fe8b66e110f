import { Alert, Badge, Button, Group, SimpleGrid, Stack, Text } from '@mantine/core';
import { errorText, type ContainerRef, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useServices } from '../../../../../session/services';
import { shortDate } from '../../../../../frame/cases/dates';
import { readAllPages } from '../../../../../frame/cases/loadSnapshot';
import { text } from '../../../../../frame/cases/snapshot';
import { durationText, moneyText } from '../../money';
import { RecordDialog } from './RecordDialog';
import { recordKindLabels } from './recordForm';

function newestFirst(records: readonly JsonRecord[]): JsonRecord[] {
  return [...records].sort((a, b) => (text(a.occurredAt) < text(b.occurredAt) ? 1 : text(a.occurredAt) > text(b.occurredAt) ? -1 : 0));
}

/** "工作记录": hours worked, fees received and expenses, with their summary. */
export function WorkRecordsSection({ container }: { container: ContainerRef }) {
  const { api } = useServices();
  const records = useMemo(() => api.main.container(container).records, [api, container]);
  const [list, setList] = useState<JsonRecord[] | null>(null);
  const [summary, setSummary] = useState<JsonRecord | null>(null);
  const [editing, setEditing] = useState<JsonRecord | null | undefined>(undefined);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      const [all, sums] = await Promise.all([readAllPages((query) => records.list<Page<JsonRecord>>(query)), records.summary<JsonRecord>()]);
      setList(newestFirst(all));
      setSummary(sums);
    } catch (err) {
      setError(errorText(err, '工作记录加载失败'));
      setList((current) => current ?? []);
    }
  }, [records]);

  useEffect(() => {
    void load();
  }, [load]);

  const save = async (payload: JsonRecord, record: JsonRecord | null) => {
    if (record) await records.update(text(record.id), { ...payload, version: record.version });
    else await records.create(payload);
    await load();
  };

  const remove = async (id: string) => {
    setBusy(true);
    setError(null);
    try {
      await records.remove(id);
      await load();
    } catch (err) {
      setError(errorText(err, '删除失败'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section aria-label="工作记录">
      <Group justify="space-between" mb="xs">
        <Text fw={600}>工作记录 · {list?.length ?? 0}</Text>
        <Button size="xs" onClick={() => setEditing(null)} disabled={busy}>
          新增记录
        </Button>
      </Group>
      <SimpleGrid cols={4} className="workspace-card" mb="xs">
        {[
          ['工时', durationText(summary?.minutes)],
          ['可计费', durationText(summary?.billableMinutes)],
          ['收费', moneyText(summary?.fees ?? 0)],
          ['支出', moneyText(summary?.expenses ?? 0)],
        ].map(([label, value]) => (
          <div key={label}>
            <Text size="xs" c="dimmed">
              {label}
            </Text>
            <Text fw={600}>{value}</Text>
          </div>
        ))}
      </SimpleGrid>
      {error && (
        <Alert color="red" variant="light" py="xs" mb="xs" role="alert">
          {error}
        </Alert>
      )}
      <Stack gap={0} role="list" aria-label="工作记录列表">
        {list === null && <Text size="sm" c="dimmed">加载记录…</Text>}
        {list?.length === 0 && <Text size="sm" c="dimmed">还没有工作记录。记录工时、收费与支出，便于对账与画像统计。</Text>}
        {list?.map((record) => {
          const kind = text(record.kind);
          const value = kind === 'work_log' ? durationText(record.minutes) : moneyText(record.amount);
          return (
            <Group key={text(record.id)} className="workspace-row" justify="space-between" wrap="nowrap" role="listitem">
              <div>
                <Text size="sm">{text(record.description)}</Text>
                <Text size="xs" c="dimmed">
                  {shortDate(record.occurredAt)} · {value}
                  {record.billable === false ? ' · 不计费' : ''}
                </Text>
              </div>
              <Group gap={4} wrap="nowrap">
                <Badge size="sm" variant="light" color={kind === 'expense' ? 'orange' : 'gray'}>
                  {recordKindLabels[kind] ?? kind}
                </Badge>
                <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => setEditing(record)}>
                  编辑
                </Button>
                <Button size="compact-xs" variant="subtle" color="red" disabled={busy} onClick={() => void remove(text(record.id))}>
                  删除
                </Button>
              </Group>
            </Group>
          );
        })}
      </Stack>
      <RecordDialog record={editing} onClose={() => setEditing(undefined)} onSave={save} />
    </section>
  );
}
