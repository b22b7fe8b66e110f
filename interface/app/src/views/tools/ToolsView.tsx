import { IconCalculator } from '@tabler/icons-react';
import { Text } from '@mantine/core';
import { ContextPane } from '../../frame/ContextPane';
import { ViewEmptyState } from '../ViewEmptyState';

export function ToolsView() {
  return (
    <>
      <ContextPane title="工具">
        <Text size="sm" c="dimmed" p="md">
          暂无内容
        </Text>
      </ContextPane>
      <ViewEmptyState title="工具" description="这里将提供期间、诉讼费、利息与劳动争议等本机计算工具。" icon={<IconCalculator size={28} stroke={1.5} />} />
    </>
  );
}
