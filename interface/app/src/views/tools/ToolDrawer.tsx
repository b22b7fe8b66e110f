import { Drawer } from '@mantine/core';
import { findLocalTool, LOCAL_TOOLS, TOOLS_DIRECTORY_TEXTS as T } from '@tavio/legal-calc';
import { useFrame, useViewIntent } from '../../frame';
import { openToolAction, showToolAction } from './intents';
import { LocalToolPanel } from './LocalToolPanel';
import { useLocalToolValues } from './useLocalToolValues';
import { useToolDrawer, type ToolDrawerState } from './useToolDrawer';
import './tools.css';

/** The drawer over every page, opened by the palette's tool entries or another view's intent. */
export function ToolDrawerOverlay() {
  const drawer = useToolDrawer();
  useViewIntent('tools', {
    [openToolAction]: (toolId) => {
      if (typeof toolId === 'string') drawer.open(toolId);
    },
  });
  return <ToolDrawer drawer={drawer} />;
}

/** A local tool in a drawer from the right; Esc or "关闭" closes it and forgets its inputs. */
export function ToolDrawer({ drawer }: { drawer: ToolDrawerState }) {
  const tool = findLocalTool(drawer.toolId) ?? LOCAL_TOOLS[0]!;
  return (
    <Drawer
      opened={drawer.opened}
      onClose={drawer.close}
      position="right"
      size="md"
      title={tool.name}
      closeButtonProps={{ 'aria-label': T.close }}
    >
      <div className="tools-drawer-line">{T.drawerLine}</div>
      {/* Mounted only while open, so the inputs last as long as the drawer stays open. */}
      {drawer.opened && <DrawerBody toolId={tool.id} onLeave={drawer.close} />}
    </Drawer>
  );
}

function DrawerBody({ toolId, onLeave }: { toolId: string; onLeave: () => void }) {
  const values = useLocalToolValues();
  const { send } = useFrame();
  const tool = findLocalTool(toolId)!;
  return (
    <LocalToolPanel
      key={tool.id}
      tool={tool}
      layout="drawer"
      values={values.valuesOf(tool)}
      onChange={(key, value) => values.change(tool, key, value)}
      onShowTool={(key) => {
        // Another calculator opens in the tools view, in place of the drawer.
        onLeave();
        send('tools', showToolAction, key);
      }}
    />
  );
}
