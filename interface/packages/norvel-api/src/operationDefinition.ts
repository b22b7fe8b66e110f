import type { HttpMethod, ServiceName } from './client.ts';

export type ContainerKind = 'matter' | 'workspace';

/** One operation of the contract: its method and its path template below the service (and tenant). */
export interface OperationDefinition {
  method: HttpMethod;
  service: ServiceName;
  tenantScoped: boolean;
  /** "{name}" marks one encoded segment; container operations have one path per container kind. */
  path: string | Readonly<Record<ContainerKind, string>>;
  /** Answers with an event stream: the client builds its URL instead of calling it. */
  stream?: true;
}
