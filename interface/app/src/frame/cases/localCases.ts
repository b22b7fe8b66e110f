import type { Api, JsonRecord } from '@tavio/norvel-api';
import type { LocalCase } from '../../host/localRecords';
import { text } from './snapshot';

// Cloud matters for local registrations: the case list's old registrations and the folder import
// both create a matter from what the registry holds and bind the two.

/** What the host's registry commands creating and removing bindings need. */
export interface LocalRegistry {
  bindCloudCase: (localCaseId: string, cloudCaseId: string) => Promise<void>;
  deleteLocalCase: (id: string) => Promise<void>;
}

export interface RoleMapping {
  caseType: 'civil' | 'criminal';
  role: 'plaintiff' | 'defendant';
}

/** The roles a local registration may carry that map to a matter. */
export const localRoleChoices = ['原告代理', '被告代理', '刑事辩护'] as const;

/** The matter kind of a registration's role text; null when it has none. */
export function roleMappingOf(roleText: string): RoleMapping | null {
  switch (roleText) {
    case '原告代理':
      return { caseType: 'civil', role: 'plaintiff' };
    case '被告代理':
      return { caseType: 'civil', role: 'defendant' };
    case '刑事辩护':
      return { caseType: 'criminal', role: 'defendant' };
    default:
      return null;
  }
}

/** Creates the cloud matter of a local registration and binds the two; a failed case number only marks it. */
export async function createCloudCaseForLocal(
  api: Api,
  registry: LocalRegistry,
  local: LocalCase,
  mapping: RoleMapping,
  caseNo?: string | null,
): Promise<{ matterId: string; caseNoFailed: boolean }> {
  const matter = await api.main.createMatter<JsonRecord>({
    title: local.name,
    caseType: mapping.caseType,
    role: mapping.role,
    causeCode: null,
    smallClaims: false,
    foreignRelated: false,
  });
  const matterId = text(matter?.id);
  if (!matterId) throw new Error('云端没有返回新案件');
  await registry.bindCloudCase(local.id, matterId);
  let caseNoFailed = false;
  if (caseNo) {
    try {
      await api.main.updateMatter(matterId, { caseNo });
    } catch {
      caseNoFailed = true;
    }
  }
  return { matterId, caseNoFailed };
}
