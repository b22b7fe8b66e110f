import { Badge, Tabs } from '@mantine/core';
import { useState } from 'react';
import type { CaseListItem, TrackMap } from '../../../frame/cases/snapshot';
import { WorkspaceHeader } from './header/WorkspaceHeader';
import { ProcessPanel } from './ProcessPanel';
import { initialTabKey, workspaceTabs } from './tabs/tabList';
import { useCaseWorkspaceApi } from './useCaseWorkspaceApi';
import { CaseWorkspaceContext } from './workspaceState';
import './workspace.css';

export interface CaseWorkspaceProps {
  item: CaseListItem;
  tracks: TrackMap;
  cases: readonly CaseListItem[];
  initialTab: string | null;
  draftId: string | null;
  onBack: () => void;
  reloadSnapshot: () => void;
}

/** The page of one open matter: header, the registered tabs and the process panel. */
export function CaseWorkspace({ item, tracks, cases, initialTab, draftId, onBack, reloadSnapshot }: CaseWorkspaceProps) {
  const [tab, setTab] = useState(() => initialTabKey(workspaceTabs, initialTab, draftId));
  const workspace = useCaseWorkspaceApi(item, { tracks, cases, reloadSnapshot, close: onBack, openTab: setTab, initialDraftId: draftId });

  return (
    <CaseWorkspaceContext.Provider value={workspace}>
      <div className="view case-workspace">
        <WorkspaceHeader onBack={onBack} />
        <div className="workspace-body">
          <Tabs value={tab} onChange={(key) => key && setTab(key)} keepMounted={false} className="workspace-tabs">
            <Tabs.List aria-label="案件分区">
              {workspaceTabs.map((definition) => {
                const count = definition.count?.(workspace) ?? null;
                return (
                  <Tabs.Tab key={definition.key} value={definition.key} rightSection={count ? <Badge size="xs" variant="light">{count}</Badge> : null}>
                    {definition.label}
                  </Tabs.Tab>
                );
              })}
            </Tabs.List>
            {workspaceTabs.map((definition) => (
              <Tabs.Panel key={definition.key} value={definition.key} pt="md">
                <definition.Panel />
              </Tabs.Panel>
            ))}
          </Tabs>
          <ProcessPanel />
        </div>
      </div>
    </CaseWorkspaceContext.Provider>
  );
}
