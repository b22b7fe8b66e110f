import type { WorkspaceTab } from '../workspaceTab';
import { IntakePanel } from './IntakePanel';

export const intakeTab: WorkspaceTab = {
  key: 'intake',
  label: '案情建档',
  order: 60,
  Panel: IntakePanel,
};
