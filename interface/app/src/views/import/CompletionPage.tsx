import { Alert, Button, Group, List, Paper, Stack, Text, Title } from '@mantine/core';
import { completionText, type CreateOutcome } from './createCases';

export interface CompletionPageProps {
  outcome: CreateOutcome;
  onShowCases: () => void;
  onContinue: () => void;
}

/** "案件空间已经建立": what the import did, what failed, and where to go next. */
export function CompletionPage({ outcome, onShowCases, onContinue }: CompletionPageProps) {
  const { commit, summary } = outcome;
  return (
    <div className="view import-view">
      <Paper withBorder radius="md" p="xl" maw={720}>
        <Stack gap="sm">
          <Text size="xs" c="dimmed">
            导入完成
          </Text>
          <Title order={3}>案件空间已经建立</Title>
          <Text data-testid="import-complete">{completionText(commit, summary)}</Text>
          {summary.caseNoFailed.length > 0 && (
            <Text size="sm" c="orange">
              {summary.caseNoFailed.join('、')} 的案号没有写进云端，可在案件工作台「编辑案件信息」里补。
            </Text>
          )}
          {summary.failed.length > 0 && (
            <Alert color="red" variant="light" role="alert">
              <Text size="sm">{summary.failed.length} 个案件没能创建到云端，本次未登记；重新导入同一文件夹即可重试：</Text>
              <List size="sm" mt={4}>
                {summary.failed.map((failure, index) => (
                  <List.Item key={index}>
                    {failure.name}：{failure.message}
                  </List.Item>
                ))}
              </List>
            </Alert>
          )}
          <Group mt="sm">
            <Button onClick={onShowCases}>查看案件</Button>
            <Button variant="default" onClick={onContinue}>
              继续导入
            </Button>
          </Group>
        </Stack>
      </Paper>
    </div>
  );
}
