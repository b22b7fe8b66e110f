import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type ComponentType } from 'react';
import { useServices } from '../session/services';
import { FeedbackDialog } from './settings/FeedbackDialog';
import { SettingsOverlay } from './settings/SettingsOverlay';
import { loadCaseSnapshot, type CaseListItem } from '../frame/caseSnapshot';
import { CasesView } from '../views/cases/CasesView';
import { ChatView } from '../views/chat/ChatView';
import { ImportView } from '../views/import/ImportView';
import { RecordingView } from '../views/recording/RecordingView';
import { ScheduleView } from '../views/schedule/ScheduleView';
import { StatutesView } from '../views/statutes/StatutesView';
import { paletteTools, ToolDrawer, ToolsView, useToolDrawer } from '../views/tools';
import { WorkbenchView } from '../views/workbench/WorkbenchView';
import { WorkspacesView } from '../views/workspaces/WorkspacesView';
import { ExpandPaneButton } from '../frame/ContextPane';
import { FrameContext, type FrameApi } from '../frame/FrameContext';
import { frameReducer, initialFrameState } from './frameState';
import type { OpenTarget } from '../frame/openTarget';
import { CommandPalette } from './palette/CommandPalette';
import type { PaletteAction } from './palette/paletteItems';
import { Rail } from './Rail';
import { decideShortcut, isDialogOpen, isMacPlatform, type ShortcutAction } from './shortcuts';
import { toast } from '../ui/toasts/toasts';
import { useCaseSnapshot } from '../frame/useCaseSnapshot';
import { viewInfo, type ViewId } from './views';
import './frame.css';

const viewComponents: Record<ViewId, ComponentType> = {
  workbench: WorkbenchView,
  chat: ChatView,
  cases: CasesView,
  workspaces: WorkspacesView,
  schedule: ScheduleView,
  tools: ToolsView,
  import: ImportView,
  recording: RecordingView,
  statutes: StatutesView,
};

/** Views that read the case snapshot reload it whenever they are shown. */
const snapshotViews: ReadonlySet<ViewId> = new Set(['cases', 'workbench', 'schedule']);

const paneAnimationMs = 240;

export function Frame() {
  const { api, session } = useServices();
  const [state, dispatch] = useReducer(frameReducer, initialFrameState);
  const [paneElement, setPaneElement] = useState<HTMLElement | null>(null);
  const toolDrawer = useToolDrawer();
  const contentRef = useRef<HTMLElement>(null);

  const load = useCallback(() => loadCaseSnapshot(api), [api]);
  const snapshotState = useCaseSnapshot(load);
  const { snapshot, reload } = snapshotState;

  // Background loads of the account; their failures are silent.
  useEffect(() => {
    void session.currentUser();
    void session.currentTenantName();
    void session.myTenantList();
  }, [session]);

  useEffect(() => {
    void reload();
  }, [reload]);

  useEffect(() => {
    dispatch({ type: 'refreshOpenCase', cases: snapshot.cases });
  }, [snapshot]);

  useEffect(() => {
    if (!state.paneAnimating) return undefined;
    const timer = setTimeout(() => dispatch({ type: 'paneSettled' }), paneAnimationMs);
    return () => clearTimeout(timer);
  }, [state.paneAnimating, state.paneCollapsed]);

  const openCaseId = state.openCase?.item.id ?? null;
  useEffect(() => {
    contentRef.current?.scrollTo?.({ top: 0 });
  }, [state.view, openCaseId]);

  const navigate = useCallback(
    (view: ViewId) => {
      dispatch({ type: 'navigate', view });
      if (snapshotViews.has(view)) void reload();
    },
    [reload],
  );

  const openCase = useCallback((item: CaseListItem) => dispatch({ type: 'openCase', item }), []);

  const snapshotRef = useRef(snapshot);
  snapshotRef.current = snapshot;

  const openMatter = useCallback(
    async (matterId: string, tab?: string) => {
      let item = snapshotRef.current.cases.find((c) => c.matterId === matterId);
      if (!item) {
        const fresh = await reload();
        item = fresh?.cases.find((c) => c.matterId === matterId);
      }
      if (!item) {
        toast.warn('没有找到对应案件，可能已被删除或无权访问');
        return;
      }
      dispatch({ type: 'openCase', item, tab: tab ?? null });
    },
    [reload],
  );

  const openTarget = useCallback(
    async (target: OpenTarget | null) => {
      if (!target) {
        toast.info('这条内容没有对应的页面');
        return;
      }
      switch (target.kind) {
        case 'matter':
          await openMatter(target.matterId, target.tab);
          return;
        case 'workspace':
          navigate('workspaces');
          dispatch({ type: 'fire', signal: 'workspaceFocus', value: target.workspaceId });
          return;
        case 'task':
          navigate('schedule');
          dispatch({ type: 'focusTask', taskId: target.taskId });
          return;
      }
    },
    [navigate, openMatter],
  );

  const signOut = useCallback(async () => {
    dispatch({ type: 'setSigningOut', running: true });
    try {
      await session.signOut();
    } finally {
      dispatch({ type: 'setSigningOut', running: false });
    }
  }, [session]);

  const runPaletteAction = useCallback(
    (action: PaletteAction) => {
      switch (action.kind) {
        case 'openCase': {
          const item = snapshotRef.current.cases.find((c) => c.id === action.caseId);
          if (item) openCase(item);
          return;
        }
        case 'newCase':
          navigate('cases');
          dispatch({ type: 'fire', signal: 'newCase' });
          return;
        case 'workspaceAction':
          navigate('workspaces');
          dispatch({ type: 'fire', signal: 'workspaceAction', value: action.action });
          return;
        case 'navigate':
          navigate(action.view);
          return;
        case 'openTool':
          toolDrawer.open(action.toolId);
          return;
        case 'openTarget':
          void openTarget(action.target);
          return;
      }
    },
    [navigate, openCase, openTarget, toolDrawer.open],
  );

  useShortcuts(state, (action) => {
    switch (action.kind) {
      case 'closeSettings':
        dispatch({ type: 'setSettings', open: false });
        return;
      case 'openSettings':
        dispatch({ type: 'setSettings', open: true });
        return;
      case 'togglePalette':
        dispatch({ type: 'setPalette', open: !state.paletteOpen });
        return;
      case 'navigate':
        navigate(action.view);
        return;
      case 'togglePane':
        dispatch({ type: 'togglePane' });
        return;
      case 'closeCase':
        dispatch({ type: 'closeCase' });
        return;
    }
  });

  const frameApi: FrameApi = useMemo(
    () => ({
      state,
      dispatch,
      snapshot,
      snapshotLoading: snapshotState.loading,
      snapshotError: snapshotState.error,
      reloadSnapshot: reload,
      navigate,
      openCase,
      openMatter,
      openTarget,
      signOut,
      signals: state.signals,
      paneElement,
      openToolDrawer: toolDrawer.open,
    }),
    [state, snapshot, snapshotState.loading, snapshotState.error, reload, navigate, openCase, openMatter, openTarget, signOut, paneElement, toolDrawer.open],
  );

  const info = viewInfo(state.view);
  const showPane = info.hasPane && !state.openCase;
  const View = viewComponents[state.view];
  const paletteCases = useMemo(() => snapshot.cases.map((c) => ({ id: c.id, name: c.name, roleLabel: c.roleLabel })), [snapshot]);

  return (
    <FrameContext.Provider value={frameApi}>
      <div className="frame" data-pane-animating={state.paneAnimating || undefined}>
        <Rail />
        <aside
          id="context-pane"
          aria-label="上下文列表"
          className="context-pane"
          ref={setPaneElement}
          hidden={!showPane}
          data-collapsed={(showPane && state.paneCollapsed) || undefined}
          inert={!showPane || state.paneCollapsed}
        />
        <main className="frame-content" ref={contentRef} data-pane-expand={(showPane && state.paneCollapsed) || undefined}>
          {state.view !== 'chat' && <div className="content-drag-strip" data-drag-strip="" />}
          {showPane && state.paneCollapsed && <ExpandPaneButton />}
          <div key={`${state.view}:${openCaseId ?? ''}`} className="frame-enter">
            <View />
          </div>
        </main>
      </div>
      <CommandPalette
        opened={state.paletteOpen}
        onClose={() => dispatch({ type: 'setPalette', open: false })}
        cases={paletteCases}
        tools={paletteTools}
        onAction={runPaletteAction}
      />
      <ToolDrawer drawer={toolDrawer} />
      {state.settingsOpen && (
        <SettingsOverlay
          onClose={() => dispatch({ type: 'setSettings', open: false })}
          signingOut={state.signingOut}
          onSignOut={() => void signOut()}
        />
      )}
      <FeedbackDialog
        opened={state.feedbackOpen}
        onClose={() => dispatch({ type: 'setFeedback', open: false })}
        pageRef={state.openCase?.item.id ?? state.view}
      />
    </FrameContext.Provider>
  );
}

/** The frame's key listener: on the whole window, in the capture phase. */
function useShortcuts(state: ReturnType<typeof frameReducer>, run: (action: ShortcutAction) => void) {
  const latest = useRef({ state, run });
  latest.current = { state, run };
  useEffect(() => {
    const isMac = isMacPlatform();
    const onKeyDown = (event: KeyboardEvent) => {
      const { state: s, run: act } = latest.current;
      const action = decideShortcut(event, {
        isMac,
        settingsOpen: s.settingsOpen,
        paletteOpen: s.paletteOpen,
        dialogOpen: isDialogOpen(),
        caseOpen: s.openCase !== null,
      });
      if (!action) return;
      event.preventDefault();
      act(action);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);
}
