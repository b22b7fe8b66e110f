import { IconFolders } from '@tabler/icons-react';
import { Text } from '@mantine/core';
import { ContextPane } from '../../frame';
import { ViewEmptyState } from '../../ui/ViewEmptyState';

export function WorkspacesView() {
  return (
    <>
      <ContextPane title="工作区">
        <Text size="sm" c="dimmed" p="md">
          暂无内容
        </Text>
      </ContextPane>
      <ViewEmptyState title="工作区" description="这里将管理咨询、尽职调查、合同审查等不属于案件的工作。" icon={<IconFolders size={28} stroke={1.5} />} />
    </>
  );
}
