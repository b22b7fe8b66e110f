import { ActionIcon, Tooltip } from '@mantine/core';
import { IconLayoutSidebarLeftExpand } from '@tabler/icons-react';
import { shortcutLabel } from '../ui/shortcutLabel';

/** Shown in the content column while the view's pane is collapsed. */
export function ExpandPaneButton({ onClick }: { onClick: () => void }) {
  return (
    <Tooltip label={`展开侧栏（${shortcutLabel('S', { shift: true })}）`}>
      <ActionIcon variant="subtle" color="gray" aria-label="展开侧栏" onClick={onClick} className="expand-pane">
        <IconLayoutSidebarLeftExpand size={18} stroke={1.6} />
      </ActionIcon>
    </Tooltip>
  );
}
