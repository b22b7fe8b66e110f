export { ExportMenu, ExportMenuItems, type ExportMenuItemsProps } from './ExportMenuItems';
export type { ExportDeps, ExportFormat } from './exportAndSave';
