import { EmptyState, Title } from '@mantine/core';
import type { ReactNode } from 'react';

export interface ViewEmptyStateProps {
  title: string;
  description: string;
  icon?: ReactNode;
}

/** A view that has no content yet says so plainly, under its own title. */
export function ViewEmptyState({ title, description, icon }: ViewEmptyStateProps) {
  return (
    <div className="view">
      <div className="view-heading" data-window-drag="">
        <Title order={3}>{title}</Title>
      </div>
      <EmptyState className="view-empty" title={`${title}尚未开放`} description={description} icon={icon} />
    </div>
  );
}
