import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { createApi, type Api } from './api.ts';
import { operationTable } from './operationTable.ts';
import type { ContainerKind } from './operationDefinition.ts';
import { recordingTransport } from './testTransport.ts';

interface ContractOperation {
  name: string;
  method: string;
  path: string;
  service: string;
  tenantScoped: boolean;
  container?: ContainerKind;
  stream?: boolean;
}

const contract = JSON.parse(
  readFileSync(new URL('../../../../contract/operations.json', import.meta.url), 'utf8'),
) as { operations: ContractOperation[] };

function contractKey(op: { name: string; container?: string | undefined }): string {
  return op.container ? `${op.name}@${op.container}` : op.name;
}

/** The client's table, written out as the contract lists it. */
function tableAsContract(): ContractOperation[] {
  const rows: ContractOperation[] = [];
  for (const [name, definition] of Object.entries(operationTable)) {
    const prefix = `/api/${definition.service}${definition.tenantScoped ? '/tenants/{tenantId}' : ''}`;
    const variants: [ContainerKind | undefined, string][] =
      typeof definition.path === 'string' ? [[undefined, definition.path]] : (Object.entries(definition.path) as [ContainerKind, string][]);
    for (const [container, path] of variants) {
      const row: ContractOperation = { name, method: definition.method, path: prefix + path, service: definition.service, tenantScoped: definition.tenantScoped };
      if (container) row.container = container;
      if ('stream' in definition) row.stream = true;
      rows.push(row);
    }
  }
  return rows;
}

const byKey = (rows: ContractOperation[]) => new Map(rows.map((row) => [contractKey(row), row]));

describe('operation table', () => {
  it('matches the contract file exactly', () => {
    const table = byKey(tableAsContract());
    const listed = byKey(contract.operations);
    expect([...table.keys()].sort()).toEqual([...listed.keys()].sort());
    for (const [key, row] of listed) expect(table.get(key), key).toEqual(row);
  });
});

type Leaf = { name: string; container?: ContainerKind; fn: (...args: unknown[]) => unknown };

function collectLeaves(node: Record<string, unknown>, prefix: string, container: ContainerKind | undefined, out: Leaf[]): void {
  for (const [key, value] of Object.entries(node)) {
    const name = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'function') out.push({ name, container, fn: value as Leaf['fn'] });
    else if (typeof value === 'object' && value !== null) collectLeaves(value as Record<string, unknown>, name, container, out);
  }
}

function leavesOf(api: Api): Leaf[] {
  const leaves: Leaf[] = [];
  const { client: _client, main, ...groups } = api;
  const { container, execution, ...mainRest } = main;
  collectLeaves(groups, '', undefined, leaves);
  collectLeaves(mainRest, 'main', undefined, leaves);
  collectLeaves(execution('m/0'), 'main.execution', undefined, leaves);
  for (const kind of ['matter', 'workspace'] as const) {
    collectLeaves(container({ type: kind, id: 'm/0' }), 'main.container', kind, leaves);
  }
  return leaves.filter((leaf) => !leaf.name.endsWith('.eventsHeaders'));
}

/** The expected URL path: placeholders filled, in order, with the encoded values the call was given. */
function expectedPath(op: ContractOperation, values: string[]): string {
  let next = 0;
  return op.path.replace(/\{(\w+)\}/g, (_m, name: string) =>
    name === 'tenantId' && op.tenantScoped ? 'ten%2Fant' : encodeURIComponent(values[next++] ?? '?'),
  );
}

describe('every operation of the client', () => {
  const { requests, transport } = recordingTransport();
  const api = createApi({ baseUrl: 'https://svc.example/', getToken: () => 'tok', getTenantId: () => 'ten/ant', transport });
  const leaves = leavesOf(api);
  const listed = byKey(contract.operations);

  it('reaches each contract operation, and nothing else', () => {
    expect(leaves.map(contractKey).sort()).toEqual([...listed.keys()].sort());
  });

  it.each(leaves.map((leaf) => [contractKey(leaf), leaf] as const))('%s sends the listed method and path', async (key, leaf) => {
    const op = listed.get(key)!;
    // Container and ledger operations get their owner id from the reference; the rest are positional.
    const owned = key.startsWith('main.container.') || key.startsWith('main.execution.');
    const args = Array.from({ length: Math.max(leaf.fn.length, 3) }, (_v, i) => `v${i}/x`);
    const values = owned ? ['m/0', ...args] : args;
    requests.length = 0;
    const result = await leaf.fn(...args.slice(0, leaf.fn.length));
    if (op.stream) {
      expect(typeof result).toBe('string');
      expect((result as string).split('?')[0]).toBe(`https://svc.example${expectedPath(op, values)}`);
      expect(requests).toHaveLength(0);
      return;
    }
    expect(requests).toHaveLength(1);
    expect(requests[0]!.method).toBe(op.method);
    expect(requests[0]!.url.split('?')[0]).toBe(`https://svc.example${expectedPath(op, values)}`);
  });
});
