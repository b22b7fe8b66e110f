import { Button, Loader, Stack, Text } from '@mantine/core';
import { DeadlineLedgerCard } from '../../procedure/DeadlineLedgerCard';
import { NextActionBanner } from '../../procedure/NextActionBanner';
import { useCaseWorkspace } from '../../workspaceState';
import { CaseOverviewCard } from './CaseOverviewCard';

/** "总览": the cards of the matter once its detail has loaded. */
export function OverviewPanel() {
  const workspace = useCaseWorkspace();
  if (workspace.cloudState === 'loading') {
    return (
      <Stack align="center" py="xl" gap="xs">
        <Loader size="sm" />
        <Text size="sm" c="dimmed">
          正在加载案件…
        </Text>
      </Stack>
    );
  }
  if (workspace.cloudState === 'error') {
    return (
      <Stack align="center" py="xl" gap="xs">
        <Text fw={600}>案件详情加载失败</Text>
        <Text size="sm" c="dimmed">
          {workspace.cloudError}
        </Text>
        <Button variant="default" onClick={() => void workspace.reload()}>
          重试
        </Button>
      </Stack>
    );
  }
  return (
    <Stack gap="md">
      <NextActionBanner />
      <CaseOverviewCard />
      <DeadlineLedgerCard />
    </Stack>
  );
}
