import { IconFolderDown } from '@tabler/icons-react';
import { ViewEmptyState } from '../../ui/ViewEmptyState';

export function ImportView() {
  return (
    <ViewEmptyState title="导入中心" description="这里将扫描本机案件文件夹，登记并关联到云端案件。" icon={<IconFolderDown size={28} stroke={1.5} />} />
  );
}
