import { Accordion, Alert, Button, Group, List, Modal, Stack, Text, Title } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useRef, useState } from 'react';
import { useServices } from '../../../../session/services';
import { text } from '../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../workspaceState';
import { eventTypesOf } from './eventFields';
import { basisLines, cleanExplanation, explanationSteps } from './explanation';
import { statusLabel } from './taskModel';

type Supplement = { state: 'idle' } | { state: 'loading' } | { state: 'ready'; text: string | null } | { state: 'failed'; error: string };

/** "期限解释": how the deadline came about, its basis quoted from the law, its state, and the service's explanation. */
export function ExplainDialog({ task, onClose }: { task: JsonRecord | null; onClose: () => void }) {
  const { api } = useServices();
  const workspace = useCaseWorkspace();
  const [supplement, setSupplement] = useState<Supplement>({ state: 'idle' });
  const request = useRef(0);
  const types = eventTypesOf(workspace.track);

  const loadSupplement = async () => {
    if (!task) return;
    const mine = ++request.current;
    setSupplement({ state: 'loading' });
    try {
      const answer = await api.main.explainTask<JsonRecord>(workspace.matterId, text(task['id']));
      if (mine === request.current) setSupplement({ state: 'ready', text: cleanExplanation(text(answer['explanation'])) });
    } catch (err) {
      if (mine === request.current) setSupplement({ state: 'failed', error: errorText(err, 'AI 解释生成失败') });
    }
  };
  const close = () => {
    request.current++;
    setSupplement({ state: 'idle' });
    onClose();
  };
  if (!task) return null;
  const basis = basisLines(task);
  const offsets = Array.isArray(task['reminderOffsets']) ? (task['reminderOffsets'] as number[]).slice().sort((a, b) => b - a) : [];
  const note = text(task['note']).trim();
  return (
    <Modal opened onClose={close} title="期限解释" size="lg" centered closeButtonProps={{ 'aria-label': '关闭' }}>
      <Stack gap="md">
        <Text c="dimmed" size="sm">
          {text(task['title'])}
        </Text>
        <Stack gap={4}>
          <Title order={5}>这条期限怎么来的</Title>
          <List type="ordered" size="sm" spacing={4}>
            {explanationSteps(task, types).map((step) => (
              <List.Item key={step}>{step}</List.Item>
            ))}
          </List>
        </Stack>
        {basis.length > 0 && (
          <Stack gap={4}>
            <Title order={5}>法律依据</Title>
            {basis.map((entry) => (
              <Stack key={entry.title} gap={0}>
                <Text size="sm" fw={600}>
                  {entry.title}
                </Text>
                {entry.quote && (
                  <Text size="sm" c="dimmed">
                    {entry.quote}
                  </Text>
                )}
              </Stack>
            ))}
          </Stack>
        )}
        <Stack gap={4}>
          <Title order={5}>当前状态</Title>
          <Text size="sm">当前：{statusLabel(task)}</Text>
          {task['suspended'] === true && <Text size="sm">期限正处于暂停中，暂不计算</Text>}
          {task['holidayFallback'] === true && <Text size="sm">届满日所在年份的节假日安排未收录，只按周末顺延，请人工核对</Text>}
          <Text size="sm">{offsets.length > 0 ? `提前 ${offsets.join(' / ')} 天提醒` : '没有设置提醒'}</Text>
          {note && <Text size="sm">备注：{note}</Text>}
        </Stack>
        {task['matterId'] !== undefined && (
          <Accordion variant="contained" onChange={(value) => value && supplement.state === 'idle' && void loadSupplement()}>
            <Accordion.Item value="ai">
              <Accordion.Control>AI 补充说明</Accordion.Control>
              <Accordion.Panel>
                {supplement.state === 'loading' && <Text size="sm">正在生成…</Text>}
                {supplement.state === 'ready' && (
                  <Text size="sm" style={{ whiteSpace: 'pre-wrap' }}>
                    {supplement.text ?? 'AI 生成的说明里夹了内部字段名，已不展示；这条期限的来龙去脉以上面为准。'}
                  </Text>
                )}
                {supplement.state === 'failed' && (
                  <Alert color="yellow" variant="light">
                    <Group justify="space-between">
                      <Text size="sm">{supplement.error}</Text>
                      <Button size="compact-xs" variant="default" onClick={() => void loadSupplement()}>
                        重试
                      </Button>
                    </Group>
                  </Alert>
                )}
              </Accordion.Panel>
            </Accordion.Item>
          </Accordion>
        )}
        <Group justify="flex-end">
          <Button variant="default" onClick={close}>
            关闭
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
