import { useCallback } from 'react';
import { useFrame } from '../../frame/FrameContext';
import { toast } from '../../frame/toasts/toasts';
import { CaseWorkspace } from '../workspace/CaseWorkspace';
import type { CreatedCase } from './create/NewCaseDialog';
import { CaseListPage } from './list/CaseListPage';

/** The case list, or the workspace of the open matter. */
export function CasesView() {
  const frame = useFrame();
  const { state, snapshot, dispatch, reloadSnapshot, signals } = frame;
  const open = state.openCase;

  const consumed = useCallback(
    (which: 'newCase' | 'filter') => dispatch({ type: 'consumed', signal: which === 'newCase' ? 'newCase' : 'caseSegment' }),
    [dispatch],
  );

  const created = useCallback(
    async ({ matterId, draftId }: CreatedCase) => {
      const fresh = await reloadSnapshot();
      const item = fresh?.cases.find((c) => c.matterId === matterId);
      if (item) dispatch({ type: 'openCase', item, draftId });
      else toast.warn('新案件已创建，但列表还没刷新出来，请稍后点「刷新」');
    },
    [dispatch, reloadSnapshot],
  );

  if (open) {
    return (
      <CaseWorkspace
        key={open.item.id}
        item={open.item}
        tracks={snapshot.tracks}
        initialTab={open.tab}
        draftId={open.draftId}
        onBack={() => dispatch({ type: 'closeCase' })}
        reloadSnapshot={() => void reloadSnapshot()}
      />
    );
  }
  return (
    <CaseListPage
      snapshot={snapshot}
      loading={frame.snapshotLoading}
      error={frame.snapshotError}
      newCaseRequest={signals.newCase.counter}
      filterRequest={{ label: signals.caseSegment.value, counter: signals.caseSegment.counter }}
      onRequestsConsumed={consumed}
      onOpen={frame.openCase}
      onImport={() => frame.navigate('import')}
      onReload={reloadSnapshot}
      onCreated={(c) => void created(c)}
    />
  );
}
