import { ActionIcon, Menu } from '@mantine/core';
import { IconDots, IconFileTypeDocx, IconFileTypePdf } from '@tabler/icons-react';
import { useServices } from '../../session/services';
import { defaultExportDeps } from './defaultExportDeps';
import { exportAndSave, type ExportDeps, type ExportFormat } from './exportAndSave';
import { runningExport, setExportStage, setRunningExport, useRunningExport } from './exportState';

export interface ExportMenuItemsProps {
  /** Names the file and heads the document. */
  title: string;
  /** The Markdown to export, read when an entry is chosen. */
  getMarkdown: () => string | Promise<string>;
  /** The folder to save into (a case folder); the downloads folder when absent. */
  targetDir?: string | null;
  /** Disables both entries (e.g. a document without sections). Default false. */
  disabled?: boolean;
  /** Replaces the application's services; tests only. */
  deps?: ExportDeps;
}

async function start(format: ExportFormat, props: ExportMenuItemsProps, deps: ExportDeps): Promise<void> {
  if (runningExport() !== null) return;
  setRunningExport(format);
  try {
    await exportAndSave(
      { format, title: props.title, getMarkdown: props.getMarkdown, targetDir: props.targetDir, onProgress: setExportStage },
      deps,
    );
  } finally {
    setRunningExport(null);
  }
}

/** The "下载 Word" and "下载 PDF" entries, to place inside a screen's "更多操作" menu. */
export function ExportMenuItems(props: ExportMenuItemsProps) {
  const { local } = useServices();
  const deps = props.deps ?? defaultExportDeps(local);
  const running = useRunningExport()?.format ?? null;
  const disabled = (props.disabled ?? false) || running !== null;
  return (
    <>
      <Menu.Item leftSection={<IconFileTypeDocx size={16} />} disabled={disabled} onClick={() => void start('docx', props, deps)}>
        {running === 'docx' ? '导出中…' : '下载 Word'}
      </Menu.Item>
      <Menu.Item leftSection={<IconFileTypePdf size={16} />} disabled={disabled} onClick={() => void start('pdf', props, deps)}>
        {running === 'pdf' ? '导出中…' : '下载 PDF'}
      </Menu.Item>
    </>
  );
}

/** A "更多操作" menu holding only the two export entries, for screens without a menu of their own. */
export function ExportMenu(props: ExportMenuItemsProps) {
  return (
    <Menu position="bottom-end" withinPortal>
      <Menu.Target>
        <ActionIcon variant="subtle" aria-label="更多操作" title="更多操作">
          <IconDots size={18} />
        </ActionIcon>
      </Menu.Target>
      <Menu.Dropdown>
        <ExportMenuItems {...props} />
      </Menu.Dropdown>
    </Menu>
  );
}
