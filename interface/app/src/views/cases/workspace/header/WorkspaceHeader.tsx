import { ActionIcon, Alert, Badge, Button, Group, Menu, Text, Title } from '@mantine/core';
import { IconArrowLeft, IconDots, IconFolderOpen } from '@tabler/icons-react';
import { useState } from 'react';
import { ConfirmDialog } from '../../../../ui/dialogs/ConfirmDialog';
import { labelOf, statusLabels } from '../../../../frame/cases/codes';
import { text } from '../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../workspaceState';
import { EditMatterDialog } from './EditMatterDialog';

type HeaderDialog = 'edit' | 'unlink' | 'delete' | null;

function syncText(workspace: ReturnType<typeof useCaseWorkspace>): string {
  if (workspace.cloudState === 'error') return '云端不可用';
  if (workspace.cloudState !== 'ready') return '同步中…';
  const { matter, proceeding } = workspace;
  const caseNumber = text(matter.caseNo) || text(proceeding?.caseNumber) || '案号待分配';
  const court = text(matter.court) || text(proceeding?.courtName);
  return [caseNumber, court].filter(Boolean).join(' · ');
}

/** The matter's identity, its sync line and the actions on the whole matter. */
export function WorkspaceHeader({ onBack }: { onBack: () => void }) {
  const workspace = useCaseWorkspace();
  const { item, busy, actionError, stageLabel } = workspace;
  const [dialog, setDialog] = useState<HeaderDialog>(null);
  const linked = item.localId !== null;
  const name = item.name;
  const close = () => {
    setDialog(null);
    workspace.clearActionError();
  };

  return (
    <header className="workspace-header">
      <Group justify="space-between" wrap="nowrap" align="flex-start" data-window-drag="">
        <div>
          <Button variant="subtle" size="compact-sm" color="gray" leftSection={<IconArrowLeft size={14} />} onClick={onBack}>
            返回案件
          </Button>
          <Group gap={6} mt={6}>
            {item.roleLabel && <Badge variant="light">{item.roleLabel}</Badge>}
            {item.status && item.status !== 'active' && <Badge variant="light" color="gray">{labelOf(statusLabels, item.status)}</Badge>}
            {stageLabel && <Badge variant="outline" color="gray">{stageLabel}</Badge>}
            <Text size="sm" c="dimmed" data-testid="workspace-sync">
              {syncText(workspace)}
            </Text>
          </Group>
          <Title order={3} mt={6}>
            {name || '（未命名案件）'}
          </Title>
        </div>
        <Group gap="xs" wrap="nowrap">
          {linked && (
            <Button variant="default" leftSection={<IconFolderOpen size={16} />} onClick={() => void workspace.openSourceFolder()}>
              打开源文件夹
            </Button>
          )}
          <Menu position="bottom-end" withinPortal>
            <Menu.Target>
              <ActionIcon variant="default" size="lg" aria-label="更多操作">
                <IconDots size={18} />
              </ActionIcon>
            </Menu.Target>
            <Menu.Dropdown>
              <Menu.Item disabled={!workspace.detail} onClick={() => setDialog('edit')}>
                编辑案件信息
              </Menu.Item>
              {linked ? (
                <Menu.Item onClick={() => setDialog('unlink')}>取消关联文件夹</Menu.Item>
              ) : (
                <Menu.Item onClick={() => void workspace.linkFolder()}>关联本机文件夹</Menu.Item>
              )}
              <Menu.Divider />
              <Menu.Item color="red" onClick={() => setDialog('delete')}>
                删除案件
              </Menu.Item>
            </Menu.Dropdown>
          </Menu>
        </Group>
      </Group>
      {actionError && dialog === null && (
        <Alert color="red" variant="light" mt="sm" py="xs" withCloseButton closeButtonLabel="关闭错误提示" onClose={workspace.clearActionError} role="alert">
          {actionError}
        </Alert>
      )}
      <EditMatterDialog opened={dialog === 'edit'} onClose={close} />
      <ConfirmDialog
        opened={dialog === 'unlink'}
        title={`取消关联「${name}」的文件夹？`}
        text="只解除本机文件夹与这个案件的对应关系，不删除文件夹里的任何文件；已上传的材料仍在云端。"
        confirmLabel="取消关联"
        busy={busy}
        error={actionError}
        danger={false}
        onClose={close}
        onConfirm={() => void workspace.unlinkFolder().then((ok) => ok && setDialog(null))}
      />
      <ConfirmDialog
        opened={dialog === 'delete'}
        title={`删除「${name}」？`}
        text={
          linked
            ? '案件连同任务、事件、提醒与案情草稿一起移入回收站；本机文件夹的关联一并解除，源文件夹不受影响。'
            : '案件连同任务、事件、提醒与案情草稿一起移入回收站。'
        }
        confirmLabel="删除"
        busy={busy}
        error={actionError}
        onClose={close}
        onConfirm={() => void workspace.deleteCloud().then((ok) => ok && setDialog(null))}
      />
    </header>
  );
}
