import { Group, Kbd, Modal, Text, TextInput } from '@mantine/core';
import { IconSearch } from '@tabler/icons-react';
import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { ViewAction, ViewDefinition } from '../../frame';
import { useTenantKey } from '../../session/queries';
import { settingItems } from '../settings/settingsItems';
import { useServices } from '../../session/services';
import { readCloudGroups, type CloudGroup } from './cloudSearch';
import {
  cloudPaletteGroups,
  cloudQuery,
  filterGroups,
  localGroups,
  moveHighlight,
  type PaletteAction,
  type PaletteCase,
} from './paletteItems';
import './palette.css';

export interface CommandPaletteProps {
  opened: boolean;
  onClose: () => void;
  cases: readonly PaletteCase[];
  views: readonly ViewDefinition[];
  /** The digit shortcut of the view at a rail position, as the platform writes it. */
  viewShortcut: (index: number) => string;
  onAction: (action: PaletteAction) => void;
}

const cloudDelayMs = 260;

export function CommandPalette(props: CommandPaletteProps) {
  return (
    <Modal.Root opened={props.opened} onClose={props.onClose} size={620} yOffset="12vh" trapFocus returnFocus>
      <Modal.Overlay />
      <Modal.Content aria-label="命令面板" className="palette">
        {/* Mounted only while open, so every opening starts with an empty query. */}
        {props.opened && <PaletteBody {...props} />}
      </Modal.Content>
    </Modal.Root>
  );
}

function useCloudSearch(query: string): { groups: CloudGroup[]; searching: boolean } {
  const { api } = useServices();
  const [groups, setGroups] = useState<CloudGroup[]>([]);
  const [searching, setSearching] = useState(false);
  const latest = useRef(0);

  useEffect(() => {
    latest.current += 1;
    const number = latest.current;
    setGroups([]);
    const q = cloudQuery(query);
    if (q === null) {
      setSearching(false);
      return undefined;
    }
    setSearching(true);
    const timer = setTimeout(() => {
      api.main
        .search<unknown>(q, 5)
        .then((answer) => {
          if (number === latest.current) setGroups(readCloudGroups(answer));
        })
        .catch(() => {
          if (number === latest.current) setGroups([]);
        })
        .finally(() => {
          if (number === latest.current) setSearching(false);
        });
    }, cloudDelayMs);
    return () => clearTimeout(timer);
  }, [api, query]);

  return { groups, searching };
}

/** The palette entries views read from the service, loaded once per palette cache lifetime. */
function useLoadedActions(views: readonly ViewDefinition[]): ReadonlyMap<string, readonly ViewAction[]> {
  const { api } = useServices();
  const key = useTenantKey();
  const loaded = useQuery({
    queryKey: key('palette', 'actions'),
    queryFn: async () => {
      const entries = await Promise.all(
        views.map(async (view) => [view.id, view.loadActions ? await view.loadActions(api).catch(() => []) : []] as const),
      );
      return new Map<string, readonly ViewAction[]>(entries);
    },
    staleTime: 5 * 60_000,
  });
  return loaded.data ?? emptyLoaded;
}

const emptyLoaded: ReadonlyMap<string, readonly ViewAction[]> = new Map();

function PaletteBody({ onClose, cases, views, viewShortcut, onAction }: CommandPaletteProps) {
  const [query, setQuery] = useState('');
  const loaded = useLoadedActions(views);
  const [highlight, setHighlight] = useState(0);
  const listRef = useRef<HTMLDivElement>(null);
  const cloud = useCloudSearch(query);

  const groups = useMemo(
    () => [...filterGroups(localGroups(cases, views, viewShortcut, { loaded, settings: settingItems }), query), ...cloudPaletteGroups(cloud.groups)],
    [cases, views, viewShortcut, loaded, query, cloud.groups],
  );
  const items = useMemo(() => groups.flatMap((g) => g.items), [groups]);
  const active = Math.min(highlight, Math.max(0, items.length - 1));

  useEffect(() => {
    listRef.current?.querySelector('[data-highlighted]')?.scrollIntoView?.({ block: 'nearest' });
  }, [active, items]);

  const choose = (action: PaletteAction) => {
    onClose();
    onAction(action);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setHighlight(moveHighlight(active, event.key === 'ArrowDown' ? 1 : -1, items.length));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const item = items[active];
      if (item) choose(item.action);
    }
  };

  let position = -1;
  return (
    <>
      <div className="palette-search">
        <TextInput
          variant="unstyled"
          size="md"
          leftSection={<IconSearch size={18} stroke={1.6} />}
          placeholder="搜索案件、文书、材料、页面与操作…"
          value={query}
          onChange={(event) => {
            setQuery(event.currentTarget.value);
            setHighlight(0);
          }}
          onKeyDown={onKeyDown}
          data-autofocus
          aria-controls="palette-list"
          aria-activedescendant={items[active] ? `palette-item-${active}` : undefined}
          aria-label="命令面板搜索"
        />
      </div>
      <div className="palette-list" id="palette-list" role="listbox" aria-label="命令面板结果" ref={listRef}>
        {items.length === 0 && (
          <Text className="palette-empty" size="sm" c="dimmed">
            {cloud.searching ? '正在检索云端…' : '没有匹配的结果'}
          </Text>
        )}
        {groups.map((group) => (
          <div key={group.title} role="group" aria-label={group.title} className="palette-group">
            <div className="palette-group-title">{group.title}</div>
            {group.items.map((item) => {
              position += 1;
              const index = position;
              const highlighted = index === active;
              return (
                <div
                  key={item.key}
                  id={`palette-item-${index}`}
                  role="option"
                  aria-selected={highlighted}
                  data-highlighted={highlighted || undefined}
                  className="palette-item"
                  onMouseMove={() => {
                    if (!highlighted) setHighlight(index);
                  }}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(item.action)}
                >
                  <span className="palette-item-label">{item.label}</span>
                  {item.hint && <span className="palette-item-hint">{item.hint}</span>}
                </div>
              );
            })}
          </div>
        ))}
      </div>
      <Group className="palette-footer" gap="md">
        <span>
          <Kbd size="xs">↑↓</Kbd> 选择
        </span>
        <span>
          <Kbd size="xs">↵</Kbd> 打开
        </span>
        <span>
          <Kbd size="xs">Esc</Kbd> 关闭
        </span>
        {cloud.searching && <span className="palette-searching">正在检索云端…</span>}
      </Group>
    </>
  );
}
