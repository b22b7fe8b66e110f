import { stageLabel, type DraftStreamState, type JsonRecord } from '@tavio/norvel-api';
import type { ComparableContent } from '@tavio/text-diff';
import { fallbackFieldLabels, variantLabels } from './codes';

// The document page's data, as the service answers it, and the pure rules of showing it.

export interface FieldValue {
  key: string;
  value: unknown;
}
export interface GroupEntry {
  variant: string;
  fields: FieldValue[];
}
export type SectionContent =
  | { kind: 'prose'; text: string }
  | { kind: 'list'; items: string[] }
  | { kind: 'table'; columns: string[]; rows: string[][] }
  | { kind: 'form-fields'; fields: FieldValue[]; groups?: { key: string; entries: GroupEntry[] }[] };

export interface ValidationIssue {
  code: string;
  message: string;
  severity: string;
}

export interface Section {
  key: string;
  title: string;
  content: SectionContent;
  locked: boolean;
  validation?: string;
  validationIssues?: ValidationIssue[];
  sourceIds?: string[];
  generatedBy?: string | null;
  narrativeOverride?: unknown;
}

export interface DocumentView {
  document: JsonRecord;
  version: { versionNo: number; sections: Section[]; author?: string; changeSummary?: string | null };
  drafting: { status: string | null; runId: string | null; error: { code: string } | null } | null;
  template: JsonRecord | null;
}

export function isRunActive(view: DocumentView | null): boolean {
  const status = view?.drafting?.status;
  return status === 'requested' || status === 'running';
}

/** A template skeleton the AI has not written yet. */
export function isUntouched(view: DocumentView): boolean {
  if (isRunActive(view)) return false;
  if (view.drafting?.status === 'completed') return false;
  return !view.version.sections.some((section) => section.generatedBy);
}

const markerPattern = /\[(?:[LCM]\d+(?:#S\d+)?)(?:[,，]\s*[LCM]\d+(?:#S\d+)?)*\]/g;

export function withoutMarkers(text: string): string {
  return text.replace(markerPattern, '');
}

/** The text split into plain runs and 【待补：…】 placeholders, for highlighting. */
export function placeholderRuns(text: string): { text: string; placeholder: boolean }[] {
  const runs: { text: string; placeholder: boolean }[] = [];
  const pattern = /【待补[：:][^】]*】/g;
  let last = 0;
  for (const match of text.matchAll(pattern)) {
    const at = match.index ?? 0;
    if (at > last) runs.push({ text: text.slice(last, at), placeholder: false });
    runs.push({ text: match[0], placeholder: true });
    last = at + match[0].length;
  }
  if (last < text.length) runs.push({ text: text.slice(last), placeholder: false });
  return runs;
}

/** The name inside a placeholder message: after "【待补" and its colon, up to "】". */
export function placeholderName(message: string): string {
  const match = /【待补[：:]([^】]*)】/.exec(message);
  return match ? (match[1] ?? '').trim() : message;
}

export interface IssueLine {
  text: string;
  severity: 'warning' | 'error' | 'hint';
}

/** Placeholder warnings merged into one "待补 n 项：…" line, then the other issues. */
export function issueLines(issues: readonly ValidationIssue[]): IssueLine[] {
  const names: string[] = [];
  const others: IssueLine[] = [];
  for (const issue of issues) {
    if (issue.code === 'PLACEHOLDER_PRESENT') {
      const name = placeholderName(issue.message);
      if (!names.includes(name)) names.push(name);
    } else {
      others.push({ text: issue.message, severity: issue.severity === 'error' ? 'error' : 'hint' });
    }
  }
  const lines: IssueLine[] = [];
  if (names.length > 0) lines.push({ text: '待补 ' + names.length + ' 项：' + names.join('、'), severity: 'warning' });
  return [...lines, ...others];
}

export function valueText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'boolean') return value ? '是' : '否';
  if (Array.isArray(value)) return value.map(valueText).filter((item) => item !== '').join('、');
  if (typeof value === 'number') return String(value);
  return typeof value === 'string' ? value : '';
}

export interface FieldMeta {
  label?: string;
  hint?: string;
  type?: string;
  options?: string[];
}

export interface TemplateLabels {
  fields: Record<string, FieldMeta>;
  groups: Record<string, { title?: string; variants: Record<string, string> }>;
}

function optionText(option: unknown): string | null {
  if (typeof option === 'string') return option;
  if (option && typeof option === 'object') {
    const record = option as JsonRecord;
    if (typeof record.label === 'string') return record.label;
    if (typeof record.value === 'string') return record.value;
  }
  return null;
}

function addFields(target: Record<string, FieldMeta>, list: unknown): void {
  if (!Array.isArray(list)) return;
  for (const raw of list) {
    if (!raw || typeof raw !== 'object') continue;
    const field = raw as JsonRecord;
    const key = typeof field.key === 'string' ? field.key : null;
    if (key && !(key in target)) {
      const meta: FieldMeta = {};
      if (typeof field.label === 'string') meta.label = field.label;
      if (typeof field.hint === 'string') meta.hint = field.hint;
      if (typeof field.type === 'string') meta.type = field.type;
      if (Array.isArray(field.options)) meta.options = field.options.map(optionText).filter((o): o is string => o !== null);
      target[key] = meta;
    }
    const item = field.item as JsonRecord | undefined;
    if (item && typeof item === 'object') addFields(target, item.subFields);
  }
}

/** The labels of a section from the template's definition; the first metadata found for a key wins. */
export function sectionLabels(definition: JsonRecord | null | undefined, sectionKey: string): TemplateLabels {
  const labels: TemplateLabels = { fields: {}, groups: {} };
  const sections = Array.isArray(definition?.sections) ? (definition.sections as JsonRecord[]) : [];
  const section = sections.find((s) => s.key === sectionKey);
  if (!section) return labels;
  addFields(labels.fields, section.fields);
  if (Array.isArray(section.groups)) {
    for (const raw of section.groups as JsonRecord[]) {
      const key = typeof raw.key === 'string' ? raw.key : '';
      const group: { title?: string; variants: Record<string, string> } = { variants: {} };
      if (typeof raw.title === 'string') group.title = raw.title;
      addFields(labels.fields, raw.fields);
      const variants = raw.variants && typeof raw.variants === 'object' ? (raw.variants as Record<string, JsonRecord>) : {};
      for (const [variant, body] of Object.entries(variants)) {
        if (typeof body?.label === 'string') group.variants[variant] = body.label;
        addFields(labels.fields, body?.fields);
      }
      labels.groups[key] = group;
    }
  }
  return labels;
}

export function fieldLabel(labels: TemplateLabels, key: string): string {
  return labels.fields[key]?.label || fallbackFieldLabels[key] || '其他';
}

export function variantLabel(labels: TemplateLabels, groupKey: string, variant: string): string {
  return labels.groups[groupKey]?.variants[variant] ?? variantLabels[variant] ?? variant;
}

/** Table rows with at least one non-empty cell. */
export function shownRows(rows: readonly string[][]): string[][] {
  return rows.filter((row) => row.some((cell) => cell.trim() !== ''));
}

/** The content compared line by line in a rewrite review: prose and lists without a narrative override. */
export function comparableContent(section: Section | undefined): ComparableContent | null {
  if (!section || section.narrativeOverride) return null;
  if (section.content.kind === 'prose') return { kind: 'prose', text: section.content.text };
  if (section.content.kind === 'list') return { kind: 'list', items: [...section.content.items] };
  return null;
}

/** One section as plain text (the copy when the Markdown cannot be had). */
export function sectionText(content: SectionContent): string {
  switch (content.kind) {
    case 'prose':
      return content.text;
    case 'list':
      return content.items.join('\n');
    case 'table':
      return shownRows(content.rows)
        .map((row) => row.join('\t'))
        .join('\n');
    case 'form-fields': {
      const line = (field: FieldValue) => {
        const value = valueText(field.value);
        return value === '' ? null : (fallbackFieldLabels[field.key] ?? '其他') + '：' + value;
      };
      const lines = content.fields.map(line);
      for (const group of content.groups ?? []) for (const entry of group.entries) lines.push(...entry.fields.map(line));
      return lines.filter((l): l is string => l !== null).join('\n');
    }
  }
}

export function documentPlainText(sections: readonly Section[]): string {
  return sections.map((section) => section.title + '\n' + sectionText(section.content)).join('\n\n');
}

/** The header's run status while a run is active. */
export function runStatusText(stream: DraftStreamState): string {
  if (stream.progress && Object.keys(stream.streaming).length > 0) {
    return '正在起草 ' + (stream.progress.index + 1) + ' / ' + stream.progress.total;
  }
  const label = stageLabel(stream.stage, 'document');
  return label ? '起草中 · ' + label : '起草中';
}

/** Items of a list editor: the trimmed non-empty lines. */
export function listItems(text: string): string[] {
  return text
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/** A form value as saved: text blank after trimming is "not filled". */
export function savedFieldValue(text: string): string | null {
  return text.trim() === '' ? null : text;
}

/** Table rows as saved: rows whose cells are all blank are dropped; every row as wide as the columns. */
export function savedRows(rows: readonly string[][], columnCount: number): string[][] {
  const width = Math.max(columnCount, 1);
  return rows
    .filter((row) => row.some((cell) => cell.trim() !== ''))
    .map((row) => Array.from({ length: width }, (_, i) => row[i] ?? ''));
}
