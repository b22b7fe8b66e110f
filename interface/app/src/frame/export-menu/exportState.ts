import { useSyncExternalStore } from 'react';
import type { ExportFormat } from './exportAndSave';

// One export runs at a time across the interface: building a PDF is heavy, and
// the menu entries of every screen show the same busy state (menus unmount
// their entries when they close, so the state cannot live in the entries).

let running: ExportFormat | null = null;
const listeners = new Set<() => void>();

export function runningExport(): ExportFormat | null {
  return running;
}

export function setRunningExport(format: ExportFormat | null): void {
  running = format;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useRunningExport(): ExportFormat | null {
  return useSyncExternalStore(subscribe, runningExport, runningExport);
}
