import { Badge, Group, Text, Title } from '@mantine/core';
import { IconBriefcase } from '@tabler/icons-react';
import { useFrame } from '../../frame/FrameContext';
import { ViewEmptyState } from '../ViewEmptyState';

export function CasesView() {
  const { state } = useFrame();
  const open = state.openCase;
  if (!open) {
    return (
      <ViewEmptyState title="案件" description="这里将列出全部案件，支持筛选、搜索与新建。" icon={<IconBriefcase size={28} stroke={1.5} />} />
    );
  }
  return (
    <div className="view">
      <Group className="view-heading case-header" data-window-drag="" gap="sm">
        <Title order={3}>{open.item.name || '（未命名案件）'}</Title>
        {open.item.roleLabel && <Badge variant="light">{open.item.roleLabel}</Badge>}
      </Group>
      <Text c="dimmed" size="sm" p="lg">
        案件工作区尚未开放。按 Esc 返回案件列表。
      </Text>
    </div>
  );
}
