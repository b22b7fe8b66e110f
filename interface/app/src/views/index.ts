import type { ViewDefinition } from '../frame';
import { casesView } from './cases';
import { chatView } from './chat';
import { importView } from './import';
import { recordingView } from './recording';
import { scheduleView } from './schedule';
import { statutesView } from './statutes';
import { toolsView } from './tools';
import { workbenchView } from './workbench';
import { workspacesView } from './workspaces';

// Every view in rail order; the position also fixes the digit shortcut. A new view is one
// folder exporting its definition and one line here.
export const views: readonly ViewDefinition[] = [
  workbenchView,
  chatView,
  casesView,
  workspacesView,
  scheduleView,
  toolsView,
  importView,
  recordingView,
  statutesView,
];
