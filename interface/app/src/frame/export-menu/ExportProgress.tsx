import { Group, Paper, Progress, Text } from '@mantine/core';
import type { ExportStage } from './exportAndSave';
import { FORMAT_LABEL } from './exportWorkerProtocol';
import { useRunningExport } from './exportState';

function stageText(stage: ExportStage | null): string {
  switch (stage?.stage) {
    case 'font':
      return '准备字体';
    case 'read':
      return '读取正文';
    case 'layout':
      return `排版 ${Math.round(stage.done * 100)}%`;
    case 'write':
      return '写入文件';
    case 'save':
      return '保存文件';
    default:
      return '准备中';
  }
}

/** The running export's progress, for the screens that offer the export menu; nothing when none runs. */
export function ExportProgress() {
  const running = useRunningExport();
  if (!running) return null;
  const label = `正在生成 ${FORMAT_LABEL[running.format]}…`;
  const layout = running.stage?.stage === 'layout' ? running.stage.done : null;
  return (
    <Paper withBorder radius="sm" px="sm" py={6} mb="xs" role="status" aria-label={label}>
      <Group justify="space-between" gap="xs" mb={4}>
        <Text size="sm">{label}</Text>
        <Text size="xs" c="dimmed">
          {stageText(running.stage)}
        </Text>
      </Group>
      {/* Stages without a measure of their own show a moving bar. */}
      <Progress
        size="sm"
        value={layout === null ? 100 : Math.max(2, layout * 100)}
        striped={layout === null}
        animated={layout === null}
        aria-label="导出进度"
      />
    </Paper>
  );
}
