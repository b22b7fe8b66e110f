import { Badge, Tooltip, UnstyledButton } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import { AccountMenu } from './AccountMenu';
import { useFrame } from '../frame/FrameContext';
import { viewIcons } from './railIcons';
import { shortcutText, views } from './views';

/** The count shown on the cases button: nothing for none, "99+" above 99. */
export function caseBadge(count: number): string | null {
  if (count <= 0) return null;
  return count > 99 ? '99+' : String(count);
}

export function Rail() {
  const { state, dispatch, navigate, snapshot } = useFrame();
  const badge = caseBadge(snapshot.cases.length);
  return (
    <nav className="rail" aria-label="主导航" data-window-drag="">
      <div className="rail-drag-strip" data-drag-strip="" />
      <Tooltip label="搜索案件、页面和操作（⌘K）" position="right">
        <UnstyledButton className="rail-button" aria-label="搜索" onClick={() => dispatch({ type: 'setPalette', open: true })}>
          <IconSearch size={20} stroke={1.6} />
          <span className="rail-label">搜索</span>
        </UnstyledButton>
      </Tooltip>
      <div className="rail-views">
        {views.map((view) => {
          const Icon = viewIcons[view.id];
          const active = state.view === view.id;
          return (
            <Tooltip key={view.id} label={`${view.paletteLabel}（${shortcutText(view.id)}）`} position="right">
              <UnstyledButton
                className="rail-button"
                aria-current={active ? 'page' : undefined}
                data-active={active || undefined}
                onClick={() => navigate(view.id)}
              >
                <span className="rail-icon">
                  <Icon size={20} stroke={1.6} />
                  {view.id === 'cases' && badge && (
                    <Badge size="xs" circle={badge.length === 1} className="rail-badge" aria-label={`${badge} 件案件`}>
                      {badge}
                    </Badge>
                  )}
                </span>
                <span className="rail-label">{view.railLabel}</span>
              </UnstyledButton>
            </Tooltip>
          );
        })}
      </div>
      <div className="rail-bottom">
        <AccountMenu />
      </div>
    </nav>
  );
}
