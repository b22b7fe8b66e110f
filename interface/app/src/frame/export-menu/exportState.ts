import { useSyncExternalStore } from 'react';
import type { ExportStage } from './exportAndSave';
import type { ExportFormat } from './exportJob';

// One export runs at a time across the interface: building a PDF is heavy, and
// the menu entries of every screen show the same busy state (menus unmount
// their entries when they close, so the state cannot live in the entries).

export interface RunningExport {
  format: ExportFormat;
  /** Null until the export reports its first stage. */
  stage: ExportStage | null;
}

let running: RunningExport | null = null;
const listeners = new Set<() => void>();

export function runningExport(): RunningExport | null {
  return running;
}

function publish(next: RunningExport | null): void {
  running = next;
  for (const listener of listeners) listener();
}

export function setRunningExport(format: ExportFormat | null): void {
  publish(format === null ? null : { format, stage: null });
}

export function setExportStage(stage: ExportStage): void {
  if (running) publish({ ...running, stage });
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useRunningExport(): RunningExport | null {
  return useSyncExternalStore(subscribe, runningExport, runningExport);
}
