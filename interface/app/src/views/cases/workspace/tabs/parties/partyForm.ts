import type { JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../../../frame/cases/snapshot';
import { agentKindLabels } from './partyCodes';

export interface PartyForm {
  name: string;
  role: string;
  side: string;
  entityType: string;
  address: string;
  phone: string;
}

export const newPartyForm: PartyForm = { name: '', role: 'plaintiff', side: 'ours', entityType: 'natural', address: '', phone: '' };

export function partyFormOf(party: JsonRecord): PartyForm {
  const address = (party.serviceAddress ?? {}) as JsonRecord;
  return {
    name: text(party.name),
    role: text(party.role) || 'plaintiff',
    side: text(party.side) || 'ours',
    entityType: text(party.entityType) || 'natural',
    address: text(address.address),
    phone: text(address.phone),
  };
}

/** The saved party: the service address only with an address; a phone alone is not sent. */
export function partyPayload(form: PartyForm): JsonRecord {
  const payload: JsonRecord = { name: form.name.trim(), role: form.role, side: form.side, entityType: form.entityType };
  const address = form.address.trim();
  const phone = form.phone.trim();
  if (address) payload.serviceAddress = phone ? { address, phone } : { address };
  return payload;
}

/** The id list with the party at `index` swapped with its neighbour in `direction`. */
export function movedIds(ids: readonly string[], index: number, direction: -1 | 1): string[] | null {
  const other = index + direction;
  if (index < 0 || other < 0 || other >= ids.length) return null;
  const next = [...ids];
  [next[index], next[other]] = [next[other]!, next[index]!];
  return next;
}

/** "代理人：张律师（律师 · 某所）、李四（近亲属）", or empty without agents. */
export function agentsLine(party: JsonRecord): string {
  const agents = Array.isArray(party.agents) ? (party.agents as JsonRecord[]) : [];
  if (agents.length === 0) return '';
  const parts = agents.map((agent) => {
    const kind = agentKindLabels[text(agent.kind)] ?? '其他';
    const firm = text(agent.firm);
    return `${text(agent.name)}（${kind}${firm ? ` · ${firm}` : ''}）`;
  });
  return `代理人：${parts.join('、')}`;
}
