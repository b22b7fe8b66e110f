import { Alert, Button, Group, Modal, Radio, Select, Stack, Text, TextInput } from '@mantine/core';
import { errorText, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { readAllPages } from '../../../../../frame/cases/loadSnapshot';
import { text } from '../../../../../frame/cases/snapshot';
import { useServices } from '../../../../../session/services';
import { toast } from '../../../../../ui/toasts/toasts';
import { CATEGORIES, type Material } from './materialModel';

/** "重命名材料" / "改分类": one field, saved with the material's version. */
export function RenameDialog({ material, field, onClose, onSaved, onFailed }: {
  material: Material;
  field: 'title' | 'category';
  onClose: () => void;
  onSaved: () => void;
  onFailed: () => void;
}) {
  const { api } = useServices();
  const current = field === 'title' ? material.title : material.category;
  const [value, setValue] = useState(current);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const trimmed = value.trim();
  const save = async () => {
    setBusy(true);
    setError(null);
    try {
      await api.main.materials.patch(material.id, { version: material.version, [field]: trimmed });
      toast.success(field === 'title' ? '已改名' : '已改分类');
      onSaved();
    } catch (err) {
      setError(errorText(err, '保存失败'));
      onFailed();
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal opened onClose={() => !busy && onClose()} title={field === 'title' ? '重命名材料' : '改分类'} centered>
      <Stack>
        {field === 'title' ? (
          <TextInput label="标题" value={value} maxLength={120} onChange={(e) => setValue(e.currentTarget.value)} data-autofocus />
        ) : (
          <Select label="分类" placeholder="选择分类" data={[...CATEGORIES]} value={value || null} onChange={(v) => setValue(v ?? '')} />
        )}
        {error && <Alert color="red" variant="light">{error}</Alert>}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={busy}>取消</Button>
          <Button onClick={() => void save()} disabled={trimmed === '' || trimmed === current || busy}>{busy ? '保存中…' : '保存'}</Button>
        </Group>
      </Stack>
    </Modal>
  );
}

interface Target {
  type: 'matter' | 'workspace';
  id: string;
  label: string;
}

/** Copy or move a material to another matter or workspace. */
export function MoveDialog({ material, mode, matterId, onClose, onDone }: {
  material: Material;
  mode: 'copy' | 'move';
  matterId: string;
  onClose: () => void;
  onDone: () => void;
}) {
  const { api } = useServices();
  const verb = mode === 'copy' ? '复制' : '移动';
  const [targets, setTargets] = useState<Target[] | null>(null);
  const [loadError, setLoadError] = useState(false);
  const [chosen, setChosen] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let alive = true;
    (async () => {
      try {
        const matters = await readAllPages((query) => api.main.listMatters<Page<JsonRecord>>(query));
        const list: Target[] = matters
          .filter((m) => text(m.id) !== '' && text(m.id) !== matterId)
          .map((m) => ({ type: 'matter', id: text(m.id), label: `案件 · ${text(m.title)}` }));
        try {
          const page = await api.main.workspaces.list<Page<JsonRecord>>({ current: 1, pageSize: 100 });
          for (const w of page.records ?? []) {
            if (text(w.status) === 'archived') continue;
            list.push({ type: 'workspace', id: text(w.id), label: `工作区 · ${text(w.title)}` });
          }
        } catch {
          // workspaces that cannot be listed are left out
        }
        if (!alive) return;
        setTargets(list);
        setChosen(list[0] ? `${list[0].type}:${list[0].id}` : null);
      } catch {
        if (alive) setLoadError(true);
      }
    })();
    return () => {
      alive = false;
    };
  }, [api, matterId]);

  const run = async () => {
    const target = targets?.find((t) => `${t.type}:${t.id}` === chosen);
    if (!target) return;
    setBusy(true);
    setError(null);
    try {
      const to = { type: target.type, id: target.id };
      if (mode === 'copy') await api.main.materials.copy(material.id, to);
      else await api.main.materials.move(material.id, to);
      onDone();
    } catch (err) {
      setError(errorText(err, `${verb}失败`));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Modal opened onClose={() => !busy && onClose()} title={`${verb}「${material.title || material.filename}」到…`} centered>
      <Stack>
        <Text size="sm" c="dimmed">
          {mode === 'copy' ? '目标容器共享这份材料的识别与解析结果，不会重复解析。' : '移动后本案不再保留这份材料；同一容器内不能移动。'}
        </Text>
        {loadError ? (
          <Text size="sm" c="red">目标列表加载失败</Text>
        ) : targets === null ? (
          <Text size="sm">加载目标…</Text>
        ) : targets.length === 0 ? (
          <Text size="sm">没有其他案件或工作区可选</Text>
        ) : (
          <Radio.Group value={chosen} onChange={setChosen}>
            <Stack gap={6}>
              {targets.map((t) => <Radio key={`${t.type}:${t.id}`} value={`${t.type}:${t.id}`} label={t.label} />)}
            </Stack>
          </Radio.Group>
        )}
        {error && <Alert color="red" variant="light">{error}</Alert>}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={busy}>取消</Button>
          <Button onClick={() => void run()} disabled={!chosen || busy}>{busy ? `${verb}中…` : verb}</Button>
        </Group>
      </Stack>
    </Modal>
  );
}
