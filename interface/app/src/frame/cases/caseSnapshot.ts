import type { Api } from '@tavio/norvel-api';
import type { LocalCommands } from '../../host';
import { createSnapshotLoader, type SnapshotLoad, type SnapshotLoadOptions } from './loadSnapshot';
import type { CaseSnapshot } from './snapshot';

export { emptySnapshot, type CaseListItem, type CaseSnapshot } from './snapshot';
export { readAllPages, type SnapshotLoad, type SnapshotLoadOptions } from './loadSnapshot';

// One loader per client, so the track map stays cached for the whole run.
const loaders = new WeakMap<Api, SnapshotLoad>();

/** Loads the case snapshot: matters, pending tasks, local registrations, details and tracks. */
export function loadCaseSnapshot(
  api: Api,
  local: Pick<LocalCommands, 'listLocalCases'>,
  options?: SnapshotLoadOptions,
): Promise<CaseSnapshot> {
  let load = loaders.get(api);
  if (!load) {
    load = createSnapshotLoader({ api, listLocalCases: local.listLocalCases });
    loaders.set(api, load);
  }
  return load(options);
}
