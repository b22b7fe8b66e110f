import { Center, Loader } from '@mantine/core';
import { Suspense, useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import { FrameContext, type CaseListItem, type FrameApi, type OpenTarget, type ViewDefinition } from '../frame';
import { loadCaseSnapshot, type SnapshotLoad } from '../frame/cases/caseSnapshot';
import { useCaseSnapshot } from '../frame/cases/useCaseSnapshot';
import { useServices } from '../session/services';
import { toast } from '../ui/toasts/toasts';
import { shortcutLabel } from '../ui/shortcutLabel';
import { ExpandPaneButton } from './ExpandPaneButton';
import { frameReducer, initialFrameState } from './frameState';
import { CommandPalette } from './palette/CommandPalette';
import type { PaletteAction } from './palette/paletteItems';
import { Rail } from './Rail';
import { FeedbackDialog } from './settings/FeedbackDialog';
import { SettingsOverlay } from './settings/SettingsOverlay';
import { useShortcuts } from './useShortcuts';
import './frame.css';

/** Views that read the case snapshot reload it whenever they are shown. */
const snapshotViews: ReadonlySet<string> = new Set(['cases', 'workbench', 'schedule']);

const paneAnimationMs = 240;

/** The signed-in window: the rail, the context pane and the current view, from the list it is given. */
export function Frame({ views }: { views: readonly ViewDefinition[] }) {
  const { api, session, local } = useServices();
  const [state, dispatch] = useReducer(frameReducer, views[0]?.id ?? '', initialFrameState);
  const [paneElement, setPaneElement] = useState<HTMLElement | null>(null);
  const contentRef = useRef<HTMLElement>(null);
  const [settingsSection, setSettingsSection] = useState<string | null>(null);

  const load = useCallback<SnapshotLoad>((options) => loadCaseSnapshot(api, local, options), [api, local]);
  const snapshotState = useCaseSnapshot(load);
  const { snapshot, reload } = snapshotState;

  // Background loads of the account; their failures are silent.
  useEffect(() => {
    void session.currentUser();
    void session.currentTenantName();
    void session.myTenantList();
  }, [session]);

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
    (view: string) => {
      dispatch({ type: 'navigate', view });
      if (snapshotViews.has(view)) void reload();
    },
    [reload],
  );

  const send = useCallback(
    (view: string, action: string, payload?: unknown, options?: { stay?: boolean }) => {
      const stay = options?.stay ?? false;
      dispatch({ type: 'send', view, action, payload, stay });
      if (!stay && snapshotViews.has(view)) void reload();
    },
    [reload],
  );

  const showCase = useCallback(
    (item: CaseListItem, tab?: string | null, draftId?: string | null) => dispatch({ type: 'openCase', item, tab: tab ?? null, draftId: draftId ?? null }),
    [],
  );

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
      // An open case is frame state; every other target goes to the view that declares it.
      if (target.kind === 'matter') {
        await openMatter(target.matterId, target.tab);
        return;
      }
      const view = views.find((v) => v.opens?.includes(target.kind));
      if (!view) {
        toast.info('这条内容没有对应的页面');
        return;
      }
      send(view.id, 'open', target);
    },
    [views, openMatter, send],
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
          if (item) showCase(item);
          return;
        }
        case 'navigate':
          navigate(action.view);
          return;
        case 'send':
          send(action.view, action.action, action.payload, { stay: action.stay });
          return;
        case 'openTarget':
          void openTarget(action.target);
          return;
        case 'openSettings':
          setSettingsSection(action.section);
          dispatch({ type: 'setSettings', open: true });
          return;
      }
    },
    [navigate, send, showCase, openTarget],
  );

  const viewIds = useMemo(() => views.map((v) => v.id), [views]);
  useShortcuts(state, viewIds, (action) => {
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

  const consumeIntent = useCallback((serial: number) => dispatch({ type: 'consumeIntent', serial }), []);
  const closeCase = useCallback(() => dispatch({ type: 'closeCase' }), []);
  const togglePane = useCallback(() => dispatch({ type: 'togglePane' }), []);

  const frameApi: FrameApi = useMemo(
    () => ({
      views,
      view: state.view,
      navigate,
      send,
      intent: state.intent,
      consumeIntent,
      openTarget,
      openCase: state.openCase,
      showCase,
      closeCase,
      openMatter,
      snapshot,
      snapshotLoading: snapshotState.loading,
      snapshotError: snapshotState.error,
      reloadSnapshot: reload,
      paneElement,
      togglePane,
    }),
    [
      views,
      state.view,
      state.intent,
      state.openCase,
      navigate,
      send,
      consumeIntent,
      openTarget,
      showCase,
      closeCase,
      openMatter,
      snapshot,
      snapshotState.loading,
      snapshotState.error,
      reload,
      paneElement,
      togglePane,
    ],
  );

  const current = views.find((v) => v.id === state.view) ?? views[0];
  const showPane = (current?.pane ?? false) && !state.openCase;
  const View = current?.component;
  const cases = snapshot.cases;
  const paletteCases = useMemo(() => cases.map((c) => ({ id: c.id, name: c.name, roleLabel: c.roleLabel })), [cases]);
  const viewShortcut = useCallback((index: number) => (index < 9 ? shortcutLabel(String(index + 1)) : ''), []);

  return (
    <FrameContext.Provider value={frameApi}>
      <div className="frame" data-pane-animating={state.paneAnimating || undefined}>
        <Rail
          views={views}
          current={state.view}
          caseCount={snapshot.cases.length}
          onNavigate={navigate}
          onSearch={() => dispatch({ type: 'setPalette', open: true })}
          account={{
            signingOut: state.signingOut,
            onSettings: () => dispatch({ type: 'setSettings', open: true }),
            onFeedback: () => dispatch({ type: 'setFeedback', open: true }),
            onSignOut: () => void signOut(),
          }}
        />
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
          {showPane && state.paneCollapsed && <ExpandPaneButton onClick={togglePane} />}
          <div key={`${state.view}:${openCaseId ?? ''}`} className="frame-enter">
            <Suspense fallback={<ViewLoading />}>{View && <View />}</Suspense>
          </div>
        </main>
      </div>
      <Suspense fallback={null}>
        {views.map((view) => {
          const Overlay = view.overlay;
          return Overlay ? <Overlay key={view.id} /> : null;
        })}
      </Suspense>
      <CommandPalette
        opened={state.paletteOpen}
        onClose={() => dispatch({ type: 'setPalette', open: false })}
        cases={paletteCases}
        views={views}
        viewShortcut={viewShortcut}
        onAction={runPaletteAction}
      />
      {state.settingsOpen && (
        <SettingsOverlay
          onClose={() => {
            setSettingsSection(null);
            dispatch({ type: 'setSettings', open: false });
          }}
          initialSection={settingsSection}
          signingOut={state.signingOut}
          onSignOut={() => void signOut()}
        />
      )}
      <FeedbackDialog
        opened={state.feedbackOpen}
        onClose={() => dispatch({ type: 'setFeedback', open: false })}
        pageRef={state.openCase?.item.id ?? state.view}
        pageLabel={state.openCase ? state.openCase.item.name || '案件' : (current?.title ?? null)}
      />
    </FrameContext.Provider>
  );
}

function ViewLoading() {
  return (
    <Center h="60vh">
      <Loader size="sm" />
    </Center>
  );
}
