import { ActionIcon, Badge, Group, Text, Tooltip } from '@mantine/core';
import { IconLayoutSidebarLeftCollapse } from '@tabler/icons-react';
import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { shortcutLabel } from '../ui/shortcutLabel';
import { useFrame } from './FrameContext';

export interface ContextPaneProps {
  title: string;
  count?: number;
  actions?: ReactNode;
  children?: ReactNode;
}

/** A view's list in the frame's context pane, under a header with the collapse button. */
export function ContextPane({ title, count, actions, children }: ContextPaneProps) {
  const { paneElement, togglePane } = useFrame();
  if (!paneElement) return null;
  return createPortal(
    <div className="context-pane-inner">
      <Group className="pane-header" data-window-drag="" gap={6} wrap="nowrap" justify="space-between">
        <Group gap={6} wrap="nowrap">
          <Tooltip label={`收起侧栏（${shortcutLabel('S', { shift: true })}）`}>
            <ActionIcon variant="subtle" color="gray" aria-label="收起侧栏" onClick={togglePane}>
              <IconLayoutSidebarLeftCollapse size={18} stroke={1.6} />
            </ActionIcon>
          </Tooltip>
          <Text fw={600} size="sm">
            {title}
          </Text>
          {count !== undefined && (
            <Badge size="sm" variant="light" color="gray">
              {count}
            </Badge>
          )}
        </Group>
        {actions}
      </Group>
      <div className="pane-body">{children}</div>
    </div>,
    paneElement,
  );
}
