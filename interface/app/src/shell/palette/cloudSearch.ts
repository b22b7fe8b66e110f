import type { OpenTarget } from '../../frame/openTarget';

// Hits of the service's search, reduced to what the palette shows. The answer
// is outside input: anything that is not a usable hit is dropped here.

export const searchKinds = ['matter', 'workspace', 'document', 'material', 'note', 'record'] as const;
export type SearchKind = (typeof searchKinds)[number];

const kindTitles: Record<SearchKind, string> = {
  matter: '案件',
  workspace: '工作区',
  document: '文书',
  material: '材料',
  note: '便签',
  record: '工作记录',
};

export interface CloudHit {
  key: string;
  label: string;
  hint: string | null;
  target: OpenTarget | null;
}

export interface CloudGroup {
  kind: SearchKind;
  title: string;
  hits: CloudHit[];
}

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : null;
}

/** A snippet as one short line: heading marks gone, white space collapsed, at most 80 characters. */
export function cleanSnippet(snippet: string): string {
  const withoutMarks = snippet
    .split('\n')
    .map((line) => line.replace(/^#+ */, ''))
    .join('\n');
  return Array.from(withoutMarks.replace(/\s+/g, ' ').trim()).slice(0, 80).join('');
}

function containerTarget(hit: Json): OpenTarget | null {
  const container = isObject(hit.container) ? hit.container : null;
  const kind = text(container?.kind ?? container?.type);
  const id = text(container?.id);
  if (kind === 'matter' && id) return { kind: 'matter', matterId: id };
  if (kind === 'workspace' && id) return { kind: 'workspace', workspaceId: id };
  const matterId = text(hit.matterId);
  if (matterId) return { kind: 'matter', matterId };
  const workspaceId = text(hit.workspaceId);
  if (workspaceId) return { kind: 'workspace', workspaceId };
  return null;
}

function hitTarget(kind: SearchKind, hit: Json): OpenTarget | null {
  const id = text(hit.id);
  if (kind === 'matter' && id) return { kind: 'matter', matterId: id };
  if (kind === 'workspace' && id) return { kind: 'workspace', workspaceId: id };
  return containerTarget(hit);
}

function isSemantic(hit: Json): boolean {
  return hit.semantic === true || hit.matchedBy === 'semantic' || hit.match === 'semantic';
}

function readHit(kind: SearchKind, hit: unknown, index: number): CloudHit | null {
  if (!isObject(hit)) return null;
  const title = text(hit.title)?.trim();
  const snippet = text(hit.snippet);
  const cleaned = snippet ? cleanSnippet(snippet) : '';
  return {
    key: `${kind}:${text(hit.id) ?? index}`,
    label: title || '（无标题）',
    hint: cleaned || (isSemantic(hit) ? '语义匹配' : null),
    target: hitTarget(kind, hit),
  };
}

/** The hits of one kind: groups come as `{ kind, records }` entries, or keyed by kind. */
function hitsOfKind(groups: unknown, kind: SearchKind): unknown[] {
  if (Array.isArray(groups)) {
    const group = groups.find((g) => isObject(g) && g.kind === kind);
    const hits = isObject(group) ? (group.records ?? group.hits) : null;
    return Array.isArray(hits) ? hits : [];
  }
  if (isObject(groups)) {
    const hits = groups[kind];
    return Array.isArray(hits) ? hits : [];
  }
  return [];
}

export function readCloudGroups(answer: unknown): CloudGroup[] {
  const groups = isObject(answer) ? answer.groups : null;
  const result: CloudGroup[] = [];
  for (const kind of searchKinds) {
    const hits = hitsOfKind(groups, kind)
      .map((hit, index) => readHit(kind, hit, index))
      .filter((hit): hit is CloudHit => hit !== null);
    if (hits.length > 0) result.push({ kind, title: `云端 · ${kindTitles[kind]}`, hits });
  }
  return result;
}
