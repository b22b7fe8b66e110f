import { IconLayoutDashboard } from '@tabler/icons-react';
import { ViewEmptyState } from '../../ui/ViewEmptyState';

export function WorkbenchView() {
  return (
    <ViewEmptyState title="工作台" description="这里将汇总今日期限、近期案件、最近对话与办案日报。" icon={<IconLayoutDashboard size={28} stroke={1.5} />} />
  );
}
