/** Where a notification, a search hit or a report line leads. */
export type OpenTarget =
  | { kind: 'matter'; matterId: string; tab?: string }
  | { kind: 'workspace'; workspaceId: string }
  | { kind: 'task'; taskId: string };
