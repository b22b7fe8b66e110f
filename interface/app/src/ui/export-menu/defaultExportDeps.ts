import { toast } from '../toasts/toasts';
import { openCasePath, saveCaseFile } from '../../host/localCommands';
import type { ExportDeps } from './exportAndSave';
import { fetchExportFont } from './exportFont';

function browserStorage() {
  try {
    return window.localStorage;
  } catch {
    return null; // storage refused: the default style applies
  }
}

export const defaultExportDeps: ExportDeps = {
  loadExporter: () => import('@tavio/doc-export'),
  fetchFont: fetchExportFont,
  storage: browserStorage,
  saveCaseFile,
  openCasePath,
  toast,
  now: () => new Date(),
};
