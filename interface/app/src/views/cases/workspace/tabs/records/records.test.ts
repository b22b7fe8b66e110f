import { describe, expect, it } from 'vitest';
import { noteOrder } from './NotesSection';
import { recordPayload, recordSavable, type RecordForm } from './recordForm';

const base: RecordForm = { kind: 'work_log', date: '2026-12-15', minutes: '90', amount: '', description: ' 阅卷 ', billable: true };

describe('work record form', () => {
  it.each<[string, Partial<RecordForm>, boolean, Record<string, unknown> | null]>([
    ['work log', {}, true, { kind: 'work_log', occurredAt: '2026-12-15T00:00:00.000Z', description: '阅卷', billable: true, minutes: 90 }],
    ['fee after switching from a work log sends no minutes', { kind: 'fee', amount: '5,000.5' }, true, { kind: 'fee', occurredAt: '2026-12-15T00:00:00.000Z', description: '阅卷', billable: true, amount: '5000.50' }],
    ['fee without an amount', { kind: 'fee' }, false, null],
    ['zero minutes', { minutes: '0' }, false, null],
    ['fractional minutes', { minutes: '1.5' }, false, null],
    ['amount with three decimals', { kind: 'expense', amount: '1.005' }, false, null],
    ['no description', { description: '  ' }, false, null],
    ['no date', { date: '' }, false, null],
  ])('%s', (_name, changes, savable, payload) => {
    const form = { ...base, ...changes };
    expect(recordSavable(form)).toBe(savable);
    if (payload) expect(recordPayload(form)).toEqual(payload);
  });
});

describe('note order', () => {
  it('lists a pinned note of yesterday before an unpinned note of today', () => {
    const notes = [
      { id: 'today', pinned: false, createdAt: '2026-12-15T09:00:00Z' },
      { id: 'old', pinned: false, createdAt: '2026-12-01T09:00:00Z' },
      { id: 'pinned', pinned: true, createdAt: '2026-12-14T09:00:00Z' },
    ];
    expect(noteOrder(notes).map((n) => n.id)).toEqual(['pinned', 'today', 'old']);
  });
});
