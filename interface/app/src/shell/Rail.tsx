import { Badge, Tooltip, UnstyledButton } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import type { ViewDefinition } from '../frame';
import { shortcutLabel } from '../ui/shortcutLabel';
import { AccountMenu, type AccountMenuProps } from './AccountMenu';
import { casesViewId } from './frameState';

/** The count shown on the cases button: nothing for none, "99+" above 99. */
export function caseBadge(count: number): string | null {
  if (count <= 0) return null;
  return count > 99 ? '99+' : String(count);
}

export interface RailProps {
  views: readonly ViewDefinition[];
  current: string;
  caseCount: number;
  onNavigate: (view: string) => void;
  onSearch: () => void;
  account: AccountMenuProps;
}

export function Rail({ views, current, caseCount, onNavigate, onSearch, account }: RailProps) {
  const badge = caseBadge(caseCount);
  return (
    <nav className="rail" aria-label="主导航" data-window-drag="">
      <div className="rail-drag-strip" data-drag-strip="" />
      <Tooltip label={`搜索案件、页面和操作（${shortcutLabel('K')}）`} position="right">
        <UnstyledButton className="rail-button" aria-label="搜索" onClick={onSearch}>
          <IconSearch size={20} stroke={1.6} />
          <span className="rail-label">搜索</span>
        </UnstyledButton>
      </Tooltip>
      <div className="rail-views">
        {views.map((view, index) => {
          const Icon = view.icon;
          const active = current === view.id;
          // Digits reach the first nine views.
          const hint = index < 9 ? `（${shortcutLabel(String(index + 1))}）` : '';
          return (
            <Tooltip key={view.id} label={`${view.title}${hint}`} position="right">
              <UnstyledButton
                className="rail-button"
                aria-label={view.label}
                aria-description={view.id === casesViewId && badge ? `${badge} 件案件` : undefined}
                aria-current={active ? 'page' : undefined}
                data-active={active || undefined}
                onClick={() => onNavigate(view.id)}
              >
                <span className="rail-icon">
                  <Icon size={20} stroke={1.6} />
                  {view.id === casesViewId && badge && (
                    <Badge size="xs" circle={badge.length === 1} className="rail-badge" aria-hidden>
                      {badge}
                    </Badge>
                  )}
                </span>
                <span className="rail-label">{view.label}</span>
              </UnstyledButton>
            </Tooltip>
          );
        })}
      </div>
      <div className="rail-bottom">
        <AccountMenu {...account} />
      </div>
    </nav>
  );
}
