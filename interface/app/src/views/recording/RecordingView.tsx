import { IconMicrophone } from '@tabler/icons-react';
import { ViewEmptyState } from '../../ui/ViewEmptyState';

export function RecordingView() {
  return (
    <ViewEmptyState title="录音建案" description="这里将录制当事人谈话，转写后生成案件。" icon={<IconMicrophone size={28} stroke={1.5} />} />
  );
}
