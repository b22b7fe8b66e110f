import type { Api } from '@tavio/norvel-api';
import type { LocalRegistry } from '../../../frame/cases/localCases';
import type { CaseListItem } from '../../../frame/cases/snapshot';

/**
 * Moves the matters into the recycle bin in one call, then removes the local registrations of
 * those that had one. The folders themselves are never touched.
 */
export async function deleteCases(api: Api, registry: LocalRegistry, items: readonly CaseListItem[]): Promise<void> {
  await api.main.batchDeleteMatters(items.map((item) => item.matterId));
  for (const item of items) {
    if (item.localId) await registry.deleteLocalCase(item.localId);
  }
}
