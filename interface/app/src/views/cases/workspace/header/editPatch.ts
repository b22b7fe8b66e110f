import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../frame/cases/snapshot';

export interface EditMatterForm {
  title: string;
  role: string;
  causeCode: string | null;
  ourParty: string;
  counterparty: string;
  court: string;
  caseNo: string;
}

export const partyFields = ['ourParty', 'counterparty', 'court', 'caseNo'] as const;

export function editFormOf(matter: JsonRecord): EditMatterForm {
  return {
    title: text(matter.title),
    role: text(matter.role) || 'plaintiff',
    causeCode: text(matter.causeCode) || null,
    ourParty: text(matter.ourParty),
    counterparty: text(matter.counterparty),
    court: text(matter.court),
    caseNo: text(matter.caseNo),
  };
}

/** Only what changed: an emptied text field is sent as null. */
export function editPatch(matter: JsonRecord, form: EditMatterForm): JsonRecord {
  const patch: JsonRecord = {};
  const title = form.title.trim();
  if (title && title !== text(matter.title)) patch.title = title;
  if (form.role !== text(matter.role)) patch.role = form.role;
  if ((form.causeCode ?? '') !== text(matter.causeCode)) patch.causeCode = form.causeCode;
  for (const field of partyFields) {
    const value = form[field].trim();
    if (value !== text(matter[field]).trim()) patch[field] = value === '' ? null : value;
  }
  return patch;
}
