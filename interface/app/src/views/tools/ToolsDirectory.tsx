import { Button, Loader, Title } from '@mantine/core';
import { IconChevronRight } from '@tabler/icons-react';
import { findLocalTool, serverToolKey, TOOL_CATEGORIES, TOOLS_DIRECTORY_TEXTS as T } from '@tavio/legal-calc';
import type { ReactNode } from 'react';
import { serverToolIcon, toolIcons } from './toolIcons';
import type { ServerCatalogue } from './useServerCatalogue';

export interface ToolsDirectoryProps {
  catalogue: ServerCatalogue;
  onChoose: (key: string) => void;
}

/** Every tool by category, then the service's calculators. */
export function ToolsDirectory({ catalogue, onChoose }: ToolsDirectoryProps) {
  const ServerIcon = serverToolIcon;
  return (
    <div className="tools-directory">
      <div className="view-heading tools-heading" data-window-drag="">
        <div>
          <Title order={3}>{T.heading}</Title>
          <div className="tools-intro">{T.intro}</div>
        </div>
      </div>
      {TOOL_CATEGORIES.map((category) => (
        <DirectorySection key={category.name} title={category.name}>
          {category.tools.map((id) => {
            const tool = findLocalTool(id)!;
            const Icon = toolIcons[tool.id];
            return (
              <DirectoryRow
                key={tool.id}
                icon={<Icon size={20} stroke={1.6} />}
                name={tool.name}
                description={tool.description}
                onClick={() => onChoose(tool.id)}
              />
            );
          })}
        </DirectorySection>
      ))}
      {(catalogue.loading || catalogue.error || catalogue.calculators.length > 0) && (
        <DirectorySection title={T.serverSection}>
          {catalogue.loading ? (
            <div className="tools-status">
              <Loader size="xs" />
              <span>{T.serverLoading}</span>
            </div>
          ) : catalogue.error ? (
            <div className="tools-status" role="alert">
              <span className="tools-error">{catalogue.error}</span>
              <Button size="xs" variant="light" onClick={catalogue.reload}>
                {T.retry}
              </Button>
            </div>
          ) : (
            catalogue.calculators.map((calculator) => (
              <DirectoryRow
                key={calculator.id}
                icon={<ServerIcon size={20} stroke={1.6} />}
                name={calculator.label}
                description={calculator.basis}
                onClick={() => onChoose(serverToolKey(calculator.id))}
              />
            ))
          )}
        </DirectorySection>
      )}
      <p className="tools-footer">{T.footer}</p>
    </div>
  );
}

function DirectorySection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="tools-section" aria-label={title}>
      <h4 className="tools-section-title">{title}</h4>
      <div className="tools-rows">{children}</div>
    </section>
  );
}

function DirectoryRow({ icon, name, description, onClick }: { icon: ReactNode; name: string; description: string; onClick: () => void }) {
  return (
    <button type="button" className="tools-row" onClick={onClick}>
      <span className="tools-row-icon">{icon}</span>
      <span className="tools-row-text">
        <span className="tools-row-name">{name}</span>
        <span className="tools-row-description">{description}</span>
      </span>
      <IconChevronRight size={16} stroke={1.6} className="tools-row-arrow" aria-hidden />
    </button>
  );
}
