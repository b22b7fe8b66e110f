import { NavLink, Text, Title } from '@mantine/core';
import { IconLayoutGrid } from '@tabler/icons-react';
import { LOCAL_TOOLS, resolveToolKey, serverToolKey, TOOLS_DIRECTORY_TEXTS as T } from '@tavio/legal-calc';
import { useState } from 'react';
import { ContextPane, useViewIntent } from '../../frame';
import { showToolAction } from './intents';
import { LocalToolPanel } from './LocalToolPanel';
import { ServerToolPanel } from './ServerToolPanel';
import { serverToolIcon, toolIcons } from './toolIcons';
import { ToolsDirectory } from './ToolsDirectory';
import { useLocalToolValues } from './useLocalToolValues';
import { useServerCatalogue, type ServerCatalogue } from './useServerCatalogue';
import './tools.css';

/** The "工具" view: the directory, or one local tool or server calculator in page layout. */
export function ToolsView() {
  const catalogue = useServerCatalogue();
  const [key, setKey] = useState<string | null>(null);
  const localValues = useLocalToolValues();
  const selection = resolveToolKey(key, catalogue.calculators);
  useViewIntent('tools', {
    [showToolAction]: (toolKey) => {
      if (typeof toolKey === 'string') setKey(toolKey);
    },
  });

  return (
    <>
      <ContextPane title={T.heading}>
        <ToolsNavigation catalogue={catalogue} current={selection.kind === 'directory' ? null : key} onChoose={setKey} />
      </ContextPane>
      <div className="view tools-view">
        {selection.kind === 'directory' && <ToolsDirectory catalogue={catalogue} onChoose={setKey} />}
        {selection.kind === 'local' && (
          <>
            <ToolHeading kicker={selection.tool.description} title={selection.tool.name} />
            <LocalToolPanel
              key={selection.tool.id}
              tool={selection.tool}
              layout="page"
              values={localValues.valuesOf(selection.tool)}
              onChange={(field, value) => localValues.change(selection.tool, field, value)}
              onShowTool={setKey}
            />
          </>
        )}
        {selection.kind === 'server' && (
          <>
            <ToolHeading kicker={T.serverKicker} title={selection.calculator.label} />
            {/* A new calculator starts afresh: values, result and error. */}
            <ServerToolPanel key={selection.calculator.id} calculator={selection.calculator} />
          </>
        )}
      </div>
    </>
  );
}

function ToolHeading({ kicker, title }: { kicker: string; title: string }) {
  return (
    <div className="view-heading tools-heading" data-window-drag="">
      <div>
        <div className="tools-kicker">{kicker}</div>
        <Title order={3}>{title}</Title>
      </div>
    </div>
  );
}

interface ToolsNavigationProps {
  catalogue: ServerCatalogue;
  current: string | null;
  onChoose: (key: string | null) => void;
}

function ToolsNavigation({ catalogue, current, onChoose }: ToolsNavigationProps) {
  const ServerIcon = serverToolIcon;
  return (
    <nav aria-label={T.navigation} className="tools-nav">
      <Text size="xs" c="dimmed" fw={600} px="sm" pt="sm" pb={4}>
        {T.navigation}
      </Text>
      <NavLink
        component="button"
        label={T.allTools}
        description={T.allToolsHint}
        leftSection={<IconLayoutGrid size={18} stroke={1.6} />}
        active={current === null}
        aria-current={current === null ? 'page' : undefined}
        onClick={() => onChoose(null)}
      />
      {LOCAL_TOOLS.map((tool) => {
        const Icon = toolIcons[tool.id];
        return (
          <NavLink
            key={tool.id}
            component="button"
            label={tool.name}
            description={tool.description}
            leftSection={<Icon size={18} stroke={1.6} />}
            active={current === tool.id}
            aria-current={current === tool.id ? 'page' : undefined}
            onClick={() => onChoose(tool.id)}
          />
        );
      })}
      {catalogue.calculators.map((calculator) => {
        const toolKey = serverToolKey(calculator.id);
        return (
          <NavLink
            key={toolKey}
            component="button"
            label={calculator.label}
            description={T.serverHint}
            leftSection={<ServerIcon size={18} stroke={1.6} />}
            active={current === toolKey}
            aria-current={current === toolKey ? 'page' : undefined}
            onClick={() => onChoose(toolKey)}
          />
        );
      })}
    </nav>
  );
}
