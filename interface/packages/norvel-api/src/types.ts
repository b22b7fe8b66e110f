import type { QueryValue } from './encoding.ts';

/** A paged list answer: the page and the count of all matching records. */
export interface Page<T> {
  records: T[];
  total: number;
}

/** Query of a paged list: page number from 1, page size, and any filters. */
export type PageQuery = { current?: number; pageSize?: number } & Readonly<Record<string, QueryValue>>;

export type JsonRecord = Record<string, unknown>;

/** The owner of materials, documents, parties, notes, records and tasks. */
export interface ContainerRef {
  type: 'matter' | 'workspace';
  id: string;
}

/** The container filter first, then page 1 of 100 unless the caller says otherwise. */
export function containerPageQuery(query: { containerType: string; containerId: string } & PageQuery): PageQuery {
  const { containerType, containerId, ...rest } = query;
  return { containerType, containerId, current: 1, pageSize: 100, ...rest };
}
