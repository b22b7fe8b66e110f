import { IconScale } from '@tabler/icons-react';
import { ViewEmptyState } from '../../ui/ViewEmptyState';

export function StatutesView() {
  return (
    <ViewEmptyState title="法规检索" description="这里将检索法律法规与司法解释条文。" icon={<IconScale size={28} stroke={1.5} />} />
  );
}
