import { Alert, Button, Checkbox, Group, Loader, Modal, Stack, Text } from '@mantine/core';
import { errorText, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { useServices } from '../../../../../session/services';
import { labelOf } from '../../../../../frame/cases/codes';
import { text } from '../../../../../frame/cases/snapshot';
import { confidenceLabels, entityLabels, partyRoleLabels, sideLabels } from './partyCodes';

export interface ExtractPartiesDialogProps {
  opened: boolean;
  matterId: string;
  onClose: () => void;
  /** Adds the ticked candidates; the list reloads afterwards. */
  onAdd: (candidates: JsonRecord[]) => Promise<void>;
}

function candidateLine(candidate: JsonRecord): string {
  const role = labelOf(partyRoleLabels, candidate.role) || '地位待定';
  const side = labelOf(sideLabels, candidate.side) || '立场待定';
  const entity = labelOf(entityLabels, candidate.entityType);
  return `${role} · ${side} · ${entity} · 置信度 ${labelOf(confidenceLabels, candidate.confidence)}`;
}

/** "从材料抽取当事人": choose analysed materials, then the candidates to add. */
export function ExtractPartiesDialog({ opened, matterId, onClose, onAdd }: ExtractPartiesDialogProps) {
  const { api } = useServices();
  const [materials, setMaterials] = useState<JsonRecord[] | null>(null);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [candidates, setCandidates] = useState<JsonRecord[] | null>(null);
  const [chosen, setChosen] = useState<Set<number>>(new Set());
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!opened) return;
    setMaterials(null);
    setCandidates(null);
    setError(null);
    let live = true;
    api.main.materials
      .list<Page<JsonRecord>>({ containerType: 'matter', containerId: matterId })
      .then((page) => {
        if (!live) return;
        const analysed = (page?.records ?? []).filter((m) => m.analysisStatus === 'completed');
        setMaterials(analysed);
        setTicked(new Set(analysed.map((m) => text(m.id))));
      })
      .catch((err: unknown) => {
        if (!live) return;
        setMaterials([]);
        setError(errorText(err, '材料加载失败'));
      });
    return () => {
      live = false;
    };
  }, [api, matterId, opened]);

  const extract = async () => {
    setRunning(true);
    setError(null);
    try {
      const answer = await api.main.container({ type: 'matter', id: matterId }).parties.extract<JsonRecord>([...ticked]);
      const found = Array.isArray(answer?.candidates) ? (answer.candidates as JsonRecord[]) : [];
      setCandidates(found);
      setChosen(new Set(found.map((_, index) => index)));
    } catch (err) {
      setError(errorText(err, '抽取失败'));
    } finally {
      setRunning(false);
    }
  };

  const add = async () => {
    setRunning(true);
    setError(null);
    try {
      await onAdd((candidates ?? []).filter((_, index) => chosen.has(index)));
      onClose();
    } catch (err) {
      setError(errorText(err, '入库失败'));
    } finally {
      setRunning(false);
    }
  };

  const toggle = <T,>(set: Set<T>, value: T): Set<T> => {
    const next = new Set(set);
    if (next.has(value)) next.delete(value);
    else next.add(value);
    return next;
  };

  return (
    <Modal opened={opened} onClose={() => !running && onClose()} title="从材料抽取当事人" centered closeButtonProps={{ 'aria-label': '关闭' }}>
      <Stack gap="sm">
        {candidates === null ? (
          <>
            <Text size="sm">选择要读取的材料，系统从解析结果里找出当事人及其代理人。</Text>
            {materials === null && <Loader size="sm" />}
            {materials?.length === 0 && <Text size="sm" c="dimmed">还没有解析完成的材料。先在「材料」里归档并等待解析完成。</Text>}
            {materials?.map((m) => (
              <Checkbox key={text(m.id)} label={text(m.title) || text(m.fileName) || '材料'} checked={ticked.has(text(m.id))} onChange={() => setTicked((s) => toggle(s, text(m.id)))} />
            ))}
          </>
        ) : (
          <>
            <Text size="sm">勾选要加入本案的当事人；地位与立场抽不准的入库后可再改。</Text>
            {candidates.length === 0 && <Text size="sm" c="dimmed">这些材料里没有识别出当事人</Text>}
            {candidates.map((c, index) => (
              <Checkbox
                key={index}
                checked={chosen.has(index)}
                onChange={() => setChosen((s) => toggle(s, index))}
                label={text(c.name)}
                description={candidateLine(c)}
              />
            ))}
          </>
        )}
        {error && <Alert color="red" variant="light" py="xs" role="alert">{error}</Alert>}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={running}>
            取消
          </Button>
          {candidates === null ? (
            <Button onClick={() => void extract()} disabled={running || ticked.size === 0}>
              {running ? '抽取中…' : '抽取'}
            </Button>
          ) : (
            <Button onClick={() => void add()} disabled={running || chosen.size === 0}>
              {running ? '入库中…' : `加入 ${chosen.size} 位`}
            </Button>
          )}
        </Group>
      </Stack>
    </Modal>
  );
}
