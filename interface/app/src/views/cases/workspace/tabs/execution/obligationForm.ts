import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../../frame/cases/snapshot';
import { fenOf, fenOfText, yuanTextOfFen } from '../../money';

export interface ObligationForm {
  titleId: string;
  kind: string;
  status: string;
  description: string;
  principal: string;
  fees: string;
  delayFrom: string;
  interestKind: string;
  rate: string;
  multiple: string;
  from: string;
  to: string;
}

export function newObligationForm(titleId: string): ObligationForm {
  return { titleId, kind: 'monetary', status: 'open', description: '', principal: '', fees: '', delayFrom: '', interestKind: 'none', rate: '', multiple: '1', from: '', to: '' };
}

const yuanField = (value: unknown) => {
  const fen = fenOf(value);
  return fen ? yuanTextOfFen(fen) : '';
};

export function obligationFormOf(obligation: JsonRecord): ObligationForm {
  const spec = (obligation.interestSpec ?? {}) as JsonRecord;
  return {
    titleId: text(obligation.titleId),
    kind: text(obligation.kind) || 'monetary',
    status: text(obligation.status) || 'open',
    description: text(obligation.description),
    principal: yuanField(obligation.principal),
    fees: yuanField(obligation.fees),
    delayFrom: text(obligation.delayFrom),
    interestKind: text(spec.kind) || 'none',
    rate: spec.annualRatePercent != null ? String(spec.annualRatePercent) : '',
    multiple: spec.multiple != null ? String(spec.multiple) : '1',
    from: text(spec.from),
    to: text(spec.to),
  };
}

/** A positive decimal (rates and multiples travel as numbers), or null. */
function positiveNumber(typed: string): number | null {
  const trimmed = typed.trim();
  if (!/^\d+(\.\d+)?$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value > 0 ? value : null;
}

const positiveFen = (typed: string) => {
  const fen = fenOfText(typed);
  return fen !== null && fen > 0 ? fen : null;
};

export function obligationSavable(form: ObligationForm): boolean {
  if (!form.titleId || !form.description.trim()) return false;
  if (form.kind !== 'monetary') return true;
  if (positiveFen(form.principal) === null) return false;
  if (form.fees.trim() && fenOfText(form.fees) === null) return false;
  if (form.interestKind === 'none') return true;
  if (!form.from) return false;
  return form.interestKind === 'fixed' ? positiveNumber(form.rate) !== null : positiveNumber(form.multiple) !== null;
}

function interestSpec(form: ObligationForm): JsonRecord {
  if (form.interestKind === 'none') return { kind: 'none' };
  const spec: JsonRecord =
    form.interestKind === 'fixed'
      ? { kind: 'fixed', annualRatePercent: positiveNumber(form.rate) }
      : { kind: 'lpr', multiple: positiveNumber(form.multiple) };
  spec.from = form.from;
  if (form.to) spec.to = form.to;
  return spec;
}

/** The saved obligation; an edit leaves out the title and kind and carries the status. */
export function obligationPayload(form: ObligationForm, editing: boolean): JsonRecord {
  const payload: JsonRecord = editing ? { status: form.status } : { titleId: form.titleId, kind: form.kind };
  payload.description = form.description.trim();
  if (form.kind === 'monetary') {
    const principal = positiveFen(form.principal);
    const fees = positiveFen(form.fees);
    if (principal) payload.principal = yuanTextOfFen(principal);
    // An edit that empties the fees sets them to nothing rather than keeping the old figure.
    if (fees) payload.fees = yuanTextOfFen(fees);
    else if (editing) payload.fees = '0';
    payload.interestSpec = interestSpec(form);
    payload.delayFrom = form.delayFrom || null;
  } else {
    payload.delayFrom = null;
  }
  return payload;
}
