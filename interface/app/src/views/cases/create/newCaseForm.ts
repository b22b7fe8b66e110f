import { errorText, isApiError, randomUuid, type Api, type JsonRecord } from '@tavio/norvel-api';
import { text } from '../../../frame/cases/snapshot';
import type { CauseChoice } from './CaseCausePicker';

export interface NewCaseForm {
  title: string;
  caseType: string;
  role: string;
  cause: CauseChoice | null;
  smallClaims: boolean;
  foreignRelated: boolean;
}

export const emptyNewCaseForm: NewCaseForm = { title: '', caseType: 'civil', role: 'plaintiff', cause: null, smallClaims: false, foreignRelated: false };

export type RecognisableField = 'title' | 'caseType' | 'role' | 'cause';

/** Facts read from a description; empty ones are left alone. */
export interface RecognisedFacts {
  title?: string | null;
  role?: string | null;
  caseType?: string | null;
}

/** Sets the recognised title, role and case type that the user has not touched, marking them auto-filled. */
export function applyRecognised(
  form: NewCaseForm,
  touched: ReadonlySet<RecognisableField>,
  autoFilled: ReadonlySet<RecognisableField>,
  facts: RecognisedFacts,
): { form: NewCaseForm; autoFilled: Set<RecognisableField> } {
  const next = { ...form };
  const marks = new Set(autoFilled);
  for (const field of ['title', 'role', 'caseType'] as const) {
    const value = facts[field];
    if (!value || touched.has(field)) continue;
    if (field === 'caseType' && value !== next.caseType) next.cause = touched.has('cause') ? next.cause : null;
    next[field] = value;
    marks.add(field);
  }
  return { form: next, autoFilled: marks };
}

/** The extra members written after creation. */
export const extraFields = ['ourParty', 'counterparty', 'court', 'caseNo'] as const;
export type Extras = Partial<Record<(typeof extraFields)[number], string>>;

/** The title built from the service's reading of a description. */
export function titleFromMeta(meta: JsonRecord): string {
  const ours = text(meta.ourParty).trim();
  const other = text(meta.counterparty).trim();
  const cause = text(meta.causeName).trim();
  const withCause = (head: string) => (cause ? `${head} · ${cause}` : head);
  if (meta.suggestedRole === 'defendant' && ours) return withCause(`${ours}被诉`);
  if (ours && other) return withCause(`${ours}诉${other}`);
  return text(meta.suggestedTitle).trim();
}

export function extrasFromMeta(meta: JsonRecord): Extras {
  const extras: Extras = {};
  for (const field of extraFields) {
    const value = text(meta[field]).trim();
    if (value) extras[field] = value;
  }
  return extras;
}

export interface ChatSource {
  conversationId: string;
  selections: unknown;
}

export interface CreateRequest {
  form: NewCaseForm;
  description: string;
  chat: ChatSource | null;
  /** Settles when the pending reading of the description is in; yields its extra fields. */
  extras: () => Promise<Extras>;
}

export interface CreateResult {
  matterId: string;
  draftId: string | null;
  title: string;
  warning: string | null;
}

/**
 * Creates the matter, writes the recognised extra fields (skipping once a field the service
 * refuses) and starts the case draft. Only a failure of the creation itself fails.
 */
export async function createCaseFromForm(api: Api, request: CreateRequest): Promise<CreateResult> {
  const { form } = request;
  const matter = await api.main.createMatter<JsonRecord>({
    title: form.title.trim(),
    caseType: form.caseType,
    role: form.role,
    causeCode: form.cause?.code ?? null,
    smallClaims: form.smallClaims,
    foreignRelated: form.foreignRelated,
  });
  const matterId = text(matter?.id);
  if (!matterId) throw new Error('云端没有返回新案件');
  let warning: string | null = null;

  const extras = await request.extras();
  if (Object.keys(extras).length > 0) {
    try {
      await api.main.updateMatter(matterId, extras);
    } catch (error) {
      const field = isApiError(error) ? error.field : undefined;
      if (field && field in extras) {
        const rest: Extras = { ...extras };
        delete rest[field as keyof Extras];
        await api.main.updateMatter(matterId, rest).catch(() => undefined);
        warning = `${errorText(error, '部分要素未写入')}，已跳过该字段`;
      }
    }
  }

  let draftId: string | null = null;
  const description = request.description.trim();
  try {
    if (request.chat) {
      const draft = await api.main.intakeDrafts.fromChat<JsonRecord>(matterId, {
        conversationId: request.chat.conversationId,
        selections: request.chat.selections,
        idempotencyKey: randomUuid(),
      });
      draftId = text(draft?.id) || null;
    } else if (description) {
      const draft = await api.main.intakeDrafts.create<JsonRecord>(matterId, { sourceText: description });
      draftId = text(draft?.id) || null;
    }
  } catch (error) {
    warning = errorText(error, '案情草稿创建失败');
  }
  return { matterId, draftId, title: text(matter.title) || form.title.trim(), warning };
}
