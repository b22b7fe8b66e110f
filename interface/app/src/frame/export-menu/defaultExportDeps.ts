import { toast } from '../../ui/toasts/toasts';
import type { LocalCommands } from '../../host';
import type { ExportDeps } from './exportAndSave';
import { fetchExportFont } from './exportFont';

function browserStorage() {
  try {
    return window.localStorage;
  } catch {
    return null; // storage refused: the default style applies
  }
}

/** The export's dependencies, saving through this computer's local commands. */
export function defaultExportDeps(local: Pick<LocalCommands, 'saveCaseFile' | 'openCasePath'>): ExportDeps {
  return {
    loadExporter: () => import('@tavio/doc-export'),
    fetchFont: fetchExportFont,
    storage: browserStorage,
    saveCaseFile: local.saveCaseFile,
    openCasePath: local.openCasePath,
    toast,
    now: () => new Date(),
  };
}
