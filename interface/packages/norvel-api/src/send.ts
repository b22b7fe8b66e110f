import type { ApiClient, CallOptions } from './client.ts';
import { encodeComponent, type QueryRecord } from './encoding.ts';
import type { ContainerKind } from './operationDefinition.ts';
import { operationTable, type OperationName } from './operationTable.ts';

export type PathParams = Readonly<Record<string, string | number>>;

/** Fills "{name}" placeholders with encoded values; a missing or empty value is refused. */
export function fillPath(operation: string, template: string, params: PathParams): string {
  return template.replace(/\{(\w+)\}/g, (_match, name: string) => {
    const value = params[name];
    if (value === undefined || value === '') throw new Error(`${operation}：缺少路径参数 ${name}`);
    return encodeComponent(value);
  });
}

function templateOf(name: OperationName, container?: ContainerKind): string {
  const path = operationTable[name].path;
  if (typeof path === 'string') return path;
  if (!container) throw new Error(`${name}：缺少容器类型`);
  return path[container];
}

/** Calls one operation of the contract by name. */
export type Send = <T>(name: OperationName, params?: PathParams, options?: CallOptions, container?: ContainerKind) => Promise<T>;

export function createSend(client: ApiClient): Send {
  return <T>(name: OperationName, params: PathParams = {}, options?: CallOptions, container?: ContainerKind) => {
    const definition = operationTable[name];
    try {
      const path = fillPath(name, templateOf(name, container), params);
      return definition.tenantScoped
        ? client.tenantCall<T>(definition.service, definition.method, path, options)
        : client.call<T>(definition.service, definition.method, path, options);
    } catch (error) {
      return Promise.reject(error);
    }
  };
}

/** The URL of an operation that is read as a stream rather than called. */
export function operationUrl(client: ApiClient, name: OperationName, params: PathParams, query?: QueryRecord | null): string {
  const definition = operationTable[name];
  const path = fillPath(name, templateOf(name), params);
  return client.url(definition.service, definition.tenantScoped ? client.tenantPath(path) : path, query);
}

/** Yields one member of the answer (some operations hand out only that member). */
export async function pick<T>(answer: Promise<unknown>, member: string): Promise<T> {
  const data = await answer;
  if (typeof data === 'object' && data !== null && !Array.isArray(data)) {
    return (data as Record<string, unknown>)[member] as T;
  }
  return undefined as T;
}
