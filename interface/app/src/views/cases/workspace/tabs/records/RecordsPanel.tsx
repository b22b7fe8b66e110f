import { Stack } from '@mantine/core';
import { useMemo } from 'react';
import { useCaseWorkspace } from '../../workspaceState';
import { NotesSection } from './NotesSection';
import { WorkRecordsSection } from './WorkRecordsSection';

/** "记录": the notes of the matter above its work records. */
export function RecordsPanel() {
  const { matterId } = useCaseWorkspace();
  const container = useMemo(() => ({ type: 'matter' as const, id: matterId }), [matterId]);
  return (
    <Stack gap="xl">
      <NotesSection container={container} />
      <WorkRecordsSection container={container} />
    </Stack>
  );
}
