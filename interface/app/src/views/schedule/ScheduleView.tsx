import { IconCalendarEvent } from '@tabler/icons-react';
import { Text } from '@mantine/core';
import { ContextPane } from '../../frame';
import { ViewEmptyState } from '../../ui/ViewEmptyState';

export function ScheduleView() {
  return (
    <>
      <ContextPane title="日程">
        <Text size="sm" c="dimmed" p="md">
          暂无内容
        </Text>
      </ContextPane>
      <ViewEmptyState title="日程" description="这里将按日、周、月列出由案件事件产生的期限与待办。" icon={<IconCalendarEvent size={28} stroke={1.5} />} />
    </>
  );
}
