import { IconMessageChatbot } from '@tabler/icons-react';
import { Text } from '@mantine/core';
import { ContextPane } from '../../frame';
import { ViewEmptyState } from '../../ui/ViewEmptyState';

export function ChatView() {
  return (
    <>
      <ContextPane title="对话">
        <Text size="sm" c="dimmed" p="md">
          暂无内容
        </Text>
      </ContextPane>
      <ViewEmptyState title="AI 问答" description="这里将提供带法条与案例引用的 AI 问答。" icon={<IconMessageChatbot size={28} stroke={1.5} />} />
    </>
  );
}
