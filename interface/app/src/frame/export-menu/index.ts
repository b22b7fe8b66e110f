export { ExportMenu, ExportMenuItems, type ExportMenuItemsProps } from './ExportMenuItems';
export { ExportProgress } from './ExportProgress';
export type { ExportDeps, ExportFormat } from './exportAndSave';
