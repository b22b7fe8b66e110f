import { Button, Menu, Tooltip } from '@mantine/core';
import { IconHistory, IconPlus } from '@tabler/icons-react';
import type { JsonRecord, Page } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { ChatPane, useConversationList, usePaneSelection, useServices, type ReferenceMaterial } from '../../../../../frame';
import { useCaseWorkspace } from '../../workspaceState';
import { toMaterial } from '../materials/materialModel';

const HISTORY_SHOWN = 12;

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The matter's filed materials a question may take as focus references; empty until loaded or on failure. */
function useReferenceMaterials(matterId: string): ReferenceMaterial[] {
  const { api } = useServices();
  const [materials, setMaterials] = useState<ReferenceMaterial[]>([]);
  useEffect(() => {
    let alive = true;
    api.main.materials
      .list<Page<JsonRecord>>({ containerType: 'matter', containerId: matterId, current: 1, pageSize: 100 })
      .then((page) => {
        if (!alive) return;
        const list = (page.records ?? []).map(toMaterial).filter((m) => m.fileId);
        setMaterials(list.map((m) => ({ fileId: m.fileId, title: m.title || m.filename, category: m.category || undefined })));
      })
      .catch(() => {
        // Without the list the composer simply offers no focus references.
      });
    return () => {
      alive = false;
    };
  }, [api, matterId]);
  return materials;
}

/** The matter's own conversation: the chat pane bound to the open case, with its history in a menu. */
export function MatterChatPanel() {
  const workspace = useCaseWorkspace();
  const matterTitle = text(workspace.matter.title) || workspace.item.name;
  const list = useConversationList(workspace.matterId);
  const { selection, selectedId, newDraft, open, onConversationChanged } = usePaneSelection(list.upsert);
  const materials = useReferenceMaterials(workspace.matterId);
  const current = list.records.find((c) => c.id === selectedId) ?? null;

  const history = (
    <Menu position="bottom-end" withinPortal>
      <Menu.Target>
        <Tooltip label="本案的历史会话">
          <Button size="xs" variant="subtle" leftSection={<IconHistory size={14} />} aria-label="历史会话">
            历史会话
          </Button>
        </Tooltip>
      </Menu.Target>
      <Menu.Dropdown>
        <Menu.Item leftSection={<IconPlus size={14} />} onClick={newDraft}>
          新建对话
        </Menu.Item>
        {list.records.length > 0 && <Menu.Divider />}
        {list.records.slice(0, HISTORY_SHOWN).map((c) => (
          <Menu.Item key={c.id} onClick={() => open(c.id)}>
            {c.title || '未命名对话'}
          </Menu.Item>
        ))}
      </Menu.Dropdown>
    </Menu>
  );

  return (
    <div className="matter-chat">
      <ChatPane
        key={selection.key}
        conversationId={selectedId}
        title={current?.title ?? ''}
        matterId={workspace.matterId}
        matterTitle={matterTitle}
        materials={materials}
        headerActions={history}
        onConversationChanged={onConversationChanged}
      />
    </div>
  );
}
