import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../../../frame/cases/snapshot';

export interface MatrixRow {
  issueId: string;
  title: string;
  cited: Set<number>;
  notes: string[];
}

export interface EvidenceMatrix {
  columns: number[];
  rows: MatrixRow[];
  missingFacts: string[];
}

const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const stripMarkers = (value: string): string => value.replace(/\[[A-Z]\d+(?:#S\d+)?\]/g, '').trim();

/** The material number an id or anchor starts with ("[M3#S2]" → 3, "m10" → 10), or null. */
export function materialNumber(value: unknown): number | null {
  const match = /^\s*\[?\s*M(\d+)/i.exec(text(value));
  return match ? Number(match[1]) : null;
}

/** Issues against the materials they cite, from the case overview. */
export function evidenceMatrix(overview: JsonRecord | null): EvidenceMatrix {
  const issues = list(overview?.['issues']) as JsonRecord[];
  const evidence = list(overview?.['evidenceMap']) as JsonRecord[];
  const rows = issues.map((issue) => {
    const cited = new Set<number>();
    for (const id of list(issue['sourceIds'])) {
      const n = materialNumber(id);
      if (n !== null) cited.add(n);
    }
    const entries = evidence.filter((entry) => entry['issueId'] === issue['id']);
    for (const entry of entries) {
      for (const anchor of list(entry['anchors'])) {
        const n = materialNumber(anchor);
        if (n !== null) cited.add(n);
      }
    }
    const notes = entries.map((entry) => stripMarkers(text(entry['note']))).filter((note) => note !== '');
    return { issueId: text(issue['id']), title: text(issue['title']), cited, notes };
  });
  const columns = [...new Set(rows.flatMap((row) => [...row.cited]))].sort((a, b) => a - b);
  const missingFacts = [...new Set(list(overview?.['missingFacts']).map((f) => stripMarkers(text(f))).filter((f) => f !== ''))];
  return { columns, rows, missingFacts };
}
