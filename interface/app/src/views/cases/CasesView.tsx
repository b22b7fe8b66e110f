import { useCallback, useState } from 'react';
import { toast, useFrame, useViewIntent, type CaseListItem } from '../../frame';
import type { CreatedCase } from './create/NewCaseDialog';
import { CaseListPage } from './list/CaseListPage';
import { CaseWorkspace } from './workspace/CaseWorkspace';

interface ListRequests {
  newCase: number;
  filter: { label: string; counter: number };
}

/** The case list, or the workspace of the open matter. */
export function CasesView() {
  const frame = useFrame();
  const { openCase: open, snapshot, reloadSnapshot, showCase } = frame;
  const [requests, setRequests] = useState<ListRequests>({ newCase: 0, filter: { label: '全部', counter: 0 } });

  // The palette's "新建案件" and other views' "show these cases" arrive as intents.
  useViewIntent('cases', {
    new: () => setRequests((r) => ({ ...r, newCase: r.newCase + 1 })),
    filter: (label) => {
      if (typeof label === 'string') setRequests((r) => ({ ...r, filter: { label, counter: r.filter.counter + 1 } }));
    },
  });

  const consumed = useCallback(
    (which: 'newCase' | 'filter') =>
      setRequests((r) => (which === 'newCase' ? { ...r, newCase: 0 } : { ...r, filter: { ...r.filter, counter: 0 } })),
    [],
  );

  const created = useCallback(
    async ({ matterId, draftId }: CreatedCase) => {
      const fresh = await reloadSnapshot();
      const item = fresh?.cases.find((c) => c.matterId === matterId);
      if (item) showCase(item, null, draftId);
      else toast.warn('新案件已创建，但列表还没刷新出来，请稍后点「刷新」');
    },
    [reloadSnapshot, showCase],
  );

  const openItem = useCallback((item: CaseListItem) => showCase(item), [showCase]);

  if (open) {
    return (
      <CaseWorkspace
        key={open.item.id}
        item={open.item}
        tracks={snapshot.tracks}
        cases={snapshot.cases}
        initialTab={open.tab}
        draftId={open.draftId}
        onBack={frame.closeCase}
        reloadSnapshot={() => void reloadSnapshot()}
      />
    );
  }
  return (
    <CaseListPage
      snapshot={snapshot}
      loading={frame.snapshotLoading}
      error={frame.snapshotError}
      newCaseRequest={requests.newCase}
      filterRequest={requests.filter}
      onRequestsConsumed={consumed}
      onOpen={openItem}
      onImport={() => frame.navigate('import')}
      onReload={reloadSnapshot}
      onCreated={(c) => void created(c)}
    />
  );
}
