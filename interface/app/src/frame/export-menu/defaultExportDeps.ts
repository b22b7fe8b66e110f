import { toast } from '../../ui/toasts/toasts';
import type { LocalCommands } from '../../host';
import type { ExportDeps } from './exportAndSave';
import { fetchExportFont } from './exportFont';
import type { BuildFile } from './exportJob';
import { startExportWorker, workerBuilder } from './exportWorkerClient';

function browserStorage() {
  try {
    return window.localStorage;
  } catch {
    return null; // storage refused: the default style applies
  }
}

// One export worker for the whole interface, started by the first export.
let buildFile: BuildFile | null = null;

/** The export's dependencies, saving through this computer's local commands. */
export function defaultExportDeps(local: Pick<LocalCommands, 'saveCaseFile' | 'openCasePath'>): ExportDeps {
  buildFile ??= workerBuilder({ createWorker: startExportWorker, fetchFont: fetchExportFont });
  return {
    loadExporter: () => import('@tavio/doc-export'),
    buildFile,
    storage: browserStorage,
    saveCaseFile: local.saveCaseFile,
    openCasePath: local.openCasePath,
    toast,
    now: () => new Date(),
  };
}
