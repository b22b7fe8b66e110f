import { IconBriefcase } from '@tabler/icons-react';
import { useFrame } from '../../frame/FrameContext';
import { ViewEmptyState } from '../ViewEmptyState';
import { CaseWorkspace } from '../workspace/CaseWorkspace';

export function CasesView() {
  const { state, snapshot, dispatch, reloadSnapshot } = useFrame();
  const open = state.openCase;
  if (!open) {
    return (
      <ViewEmptyState title="案件" description="这里将列出全部案件，支持筛选、搜索与新建。" icon={<IconBriefcase size={28} stroke={1.5} />} />
    );
  }
  return (
    <CaseWorkspace
      item={open.item}
      tracks={snapshot.tracks}
      initialTab={open.tab}
      draftId={open.draftId}
      onBack={() => dispatch({ type: 'closeCase' })}
      reloadSnapshot={() => void reloadSnapshot()}
    />
  );
}
