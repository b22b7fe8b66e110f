import { Alert, Avatar, Badge, Button, Group, Loader, Stack, Text } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { ConfirmDialog } from '../../../../../ui/dialogs/ConfirmDialog';
import { useServices } from '../../../../../session/services';
import { labelOf } from '../../../../../frame/cases/codes';
import { text } from '../../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../../workspaceState';
import { ExtractPartiesDialog } from './ExtractPartiesDialog';
import { entityLabels, partyRoleLabels, sideLabels } from './partyCodes';
import { agentsLine, movedIds } from './partyForm';
import { PartyDialog } from './PartyDialog';

const sideColor: Record<string, string> = { ours: 'brand', opposing: 'red', third: 'grape', neutral: 'gray' };

/** "当事人": the parties of the matter in their order, with their dialogs. */
export function PartiesPanel() {
  const { api } = useServices();
  const { matterId } = useCaseWorkspace();
  const parties = useMemo(() => api.main.container({ type: 'matter', id: matterId }).parties, [api, matterId]);
  const [list, setList] = useState<JsonRecord[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [editing, setEditing] = useState<JsonRecord | null | undefined>(undefined);
  const [removing, setRemoving] = useState<JsonRecord | null>(null);
  const [extracting, setExtracting] = useState(false);

  const load = useCallback(async () => {
    try {
      const answer = await parties.list<JsonRecord[]>();
      setList(Array.isArray(answer) ? answer : []);
      setError(null);
    } catch (err) {
      setError(errorText(err, '当事人加载失败'));
      setList((current) => current ?? []);
    }
  }, [parties]);

  useEffect(() => {
    void load();
  }, [load]);

  const act = async (action: () => Promise<void>, fallback: string) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (err) {
      setError(errorText(err, fallback));
    } finally {
      setBusy(false);
    }
  };

  const move = (index: number, direction: -1 | 1) => {
    const ids = movedIds((list ?? []).map((p) => text(p.id)), index, direction);
    if (!ids) return;
    void act(async () => {
      const answer = await parties.reorder<JsonRecord[]>(ids);
      if (Array.isArray(answer)) setList(answer);
    }, '排序失败');
  };

  const save = async (payload: JsonRecord, party: JsonRecord | null) => {
    if (party) await parties.update(text(party.id), { ...payload, version: party.version });
    else await parties.create(payload);
    await load();
  };

  const addCandidates = async (candidates: JsonRecord[]) => {
    try {
      for (const c of candidates) {
        const party: JsonRecord = {
          role: text(c.role) || 'other',
          side: text(c.side) || 'opposing',
          entityType: text(c.entityType) || 'natural',
          name: text(c.name),
          details: c.details ?? null,
          agents: Array.isArray(c.agents) ? c.agents : [],
          sourceRefs: Array.isArray(c.sourceRefs) ? c.sourceRefs : [],
        };
        if (c.serviceAddress) party.serviceAddress = c.serviceAddress;
        await parties.create(party);
      }
    } finally {
      await load();
    }
  };

  const count = list?.length ?? 0;
  return (
    <Stack gap="sm">
      <Group justify="space-between">
        <Text fw={600}>当事人 · {count}</Text>
        <Group gap="xs">
          <Button variant="default" onClick={() => setExtracting(true)} disabled={busy}>
            从材料抽取
          </Button>
          <Button onClick={() => setEditing(null)} disabled={busy}>
            新增当事人
          </Button>
        </Group>
      </Group>
      {error && <Alert color="red" variant="light" py="xs" role="alert">{error}</Alert>}
      {list === null && (
        <Group gap="xs">
          <Loader size="xs" />
          <Text size="sm" c="dimmed">加载当事人…</Text>
        </Group>
      )}
      {list?.length === 0 && (
        <Text size="sm" c="dimmed">
          还没有登记当事人。可以手动新增，或从已解析的材料里抽取；文书起草会引用这里的信息。
        </Text>
      )}
      {list && list.length > 0 && (
        <div className="workspace-card" role="list" aria-label="当事人列表">
          {list.map((party, index) => {
            const address = (party.serviceAddress ?? {}) as JsonRecord;
            const line = [labelOf(entityLabels, party.entityType), text(address.address), text(address.phone)].filter(Boolean).join(' · ');
            const name = text(party.name);
            const side = text(party.side);
            return (
              <Group key={text(party.id)} className="workspace-row" justify="space-between" wrap="nowrap" role="listitem" aria-label={name}>
                <Group gap="sm" wrap="nowrap">
                  <Avatar color={sideColor[side] ?? 'gray'} radius="xl" size="md">
                    {Array.from(name)[0] ?? '?'}
                  </Avatar>
                  <div>
                    <Group gap={6}>
                      <Text fw={500}>{name}</Text>
                      <Badge size="sm" variant={side === 'ours' ? 'filled' : 'light'} color={side === 'ours' ? 'brand' : 'gray'}>
                        {labelOf(sideLabels, side)}
                      </Badge>
                      <Badge size="sm" variant="outline" color="gray">
                        {labelOf(partyRoleLabels, party.role)}
                      </Badge>
                    </Group>
                    <Text size="xs" c="dimmed">{line}</Text>
                    {agentsLine(party) && <Text size="xs" c="dimmed">{agentsLine(party)}</Text>}
                  </div>
                </Group>
                <Group gap={4} wrap="nowrap">
                  <Button size="compact-xs" variant="subtle" disabled={busy || index === 0} onClick={() => move(index, -1)}>
                    上移
                  </Button>
                  <Button size="compact-xs" variant="subtle" disabled={busy || index === list.length - 1} onClick={() => move(index, 1)}>
                    下移
                  </Button>
                  <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => setEditing(party)}>
                    编辑
                  </Button>
                  <Button size="compact-xs" variant="subtle" color="red" disabled={busy} onClick={() => setRemoving(party)}>
                    删除
                  </Button>
                </Group>
              </Group>
            );
          })}
        </div>
      )}
      <PartyDialog party={editing} onClose={() => setEditing(undefined)} onSave={save} />
      <ConfirmDialog
        opened={removing !== null}
        title={`删除「${text(removing?.name)}」？`}
        text="从本案当事人里移除；已生成的文书不受影响。"
        confirmLabel="删除"
        busyLabel="删除中…"
        busy={busy}
        onClose={() => setRemoving(null)}
        onConfirm={() =>
          void act(async () => {
            if (!removing) return;
            await parties.remove(text(removing.id));
            setRemoving(null);
            await load();
          }, '删除失败')
        }
        error={removing ? error : null}
      />
      <ExtractPartiesDialog opened={extracting} matterId={matterId} onClose={() => setExtracting(false)} onAdd={addCandidates} />
    </Stack>
  );
}
