import { Badge, Button, Group, Loader, Select, Stack, Text } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useCallback, useEffect, useRef, useState } from 'react';
import { shortDateTime } from '../../frame/cases/dates';
import { text } from '../../frame/cases/snapshot';
import { toast, useFrame, useServices } from '../../frame';

export const recycleTypeLabels: Readonly<Record<string, string>> = {
  matter: '案件',
  workspace: '工作区',
  document: '文书',
  material: '材料',
  party: '当事人',
};

const allTypes = 'all';
const typeOptions = [{ value: allTypes, label: '全部' }, ...Object.entries(recycleTypeLabels).map(([value, label]) => ({ value, label }))];

/** The type choice of the recycle bin. */
export function RecycleTypeSelect({ value, onChange }: { value: string; onChange: (type: string) => void }) {
  return <Select aria-label="回收站类型" data={typeOptions} value={value} allowDeselect={false} onChange={(type) => type && onChange(type)} w={140} />;
}

/** "已删除": the entries of the recycle bin of one type, each restorable. */
export function RecycleBinList({ type }: { type: string }) {
  const { api } = useServices();
  const { reloadSnapshot } = useFrame();
  const [entries, setEntries] = useState<JsonRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [restoring, setRestoring] = useState<string | null>(null);
  const latest = useRef(0);

  const load = useCallback(async () => {
    const number = ++latest.current;
    setEntries(null);
    setError(null);
    try {
      const found = await api.main.recycleBin.list<JsonRecord[]>(type === allTypes ? undefined : type);
      if (number === latest.current) setEntries(Array.isArray(found) ? found : []);
    } catch (err) {
      if (number === latest.current) setError(errorText(err, '回收站加载失败'));
    }
  }, [api, type]);

  useEffect(() => {
    void load();
  }, [load]);

  const restore = async (entry: JsonRecord) => {
    const key = `${text(entry.type)}:${text(entry.id)}`;
    setRestoring(key);
    try {
      await api.main.recycleBin.restore(text(entry.type), text(entry.id));
      setEntries((current) => current?.filter((e) => `${text(e.type)}:${text(e.id)}` !== key) ?? null);
      toast.success(`已恢复${recycleTypeLabels[text(entry.type)] ?? ''}「${text(entry.title)}」`);
      void reloadSnapshot();
    } catch (err) {
      toast.error(errorText(err, '恢复失败'));
    } finally {
      setRestoring(null);
    }
  };

  return (
    <section className="settings-group" aria-label="已删除">
      <Text fw={600} size="sm" mb={6}>
        已删除
      </Text>
      <div className="settings-rows">
        {entries === null && !error && (
          <Group gap="xs" className="settings-row">
            <Loader size="xs" />
            <Text size="sm" c="dimmed">正在加载…</Text>
          </Group>
        )}
        {error && (
          <Group className="settings-row" justify="space-between">
            <Text size="sm" c="red">{error}</Text>
            <Button size="xs" variant="default" onClick={() => void load()}>
              重试
            </Button>
          </Group>
        )}
        {entries?.length === 0 && (
          <Text size="sm" c="dimmed" className="settings-row">
            回收站是空的
          </Text>
        )}
        <Stack gap={0} role="list">
          {entries?.map((entry) => {
            const key = `${text(entry.type)}:${text(entry.id)}`;
            return (
              <Group key={key} className="settings-row" justify="space-between" wrap="nowrap" role="listitem" aria-label={text(entry.title) || '（无标题）'}>
                <Group gap="sm" wrap="nowrap">
                  <Badge variant="light" color="gray">{recycleTypeLabels[text(entry.type)] ?? text(entry.type)}</Badge>
                  <div>
                    <Text size="sm">{text(entry.title) || '（无标题）'}</Text>
                    <Text size="xs" c="dimmed">删除于 {shortDateTime(entry.deletedAt)}</Text>
                  </div>
                </Group>
                <Button size="xs" variant="default" disabled={restoring === key} onClick={() => void restore(entry)}>
                  恢复
                </Button>
              </Group>
            );
          })}
        </Stack>
      </div>
    </section>
  );
}
