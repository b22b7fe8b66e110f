import { Badge, Group, Stack, Text } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useCallback } from 'react';
import { useServices } from '../../../../../../session/services';
import { shortDate } from '../../../../../../frame/cases/dates';
import { text } from '../../../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../../../workspaceState';
import { AnalysisSection, useViewData } from './AnalysisSection';

const KIND: Readonly<Record<string, { label: string; color: string; variant: string }>> = {
  event: { label: '事件', color: 'brand', variant: 'light' },
  task: { label: '任务', color: 'orange', variant: 'light' },
  material: { label: '材料', color: 'gray', variant: 'default' },
  record: { label: '记录', color: 'green', variant: 'light' },
  note: { label: '便签', color: 'gray', variant: 'outline' },
};

/** Dated entries newest first (text order), undated ones after them. */
export function sortPanorama(entries: readonly JsonRecord[]): JsonRecord[] {
  const dated = entries.filter((e) => text(e['date']) !== '');
  const undated = entries.filter((e) => text(e['date']) === '');
  return [...dated.sort((a, b) => (text(a['date']) < text(b['date']) ? 1 : text(a['date']) > text(b['date']) ? -1 : 0)), ...undated];
}

/** "全景": everything that happened in the matter on one line of time. */
export function PanoramaView() {
  const { api } = useServices();
  const { matterId } = useCaseWorkspace();
  const load = useCallback(() => api.main.insights.timeline<{ entries: JsonRecord[] }>(matterId), [api, matterId]);
  const { data, error, reload } = useViewData(load, '全景时间线加载失败');
  const entries = sortPanorama(Array.isArray(data?.entries) ? data.entries : []);
  return (
    <AnalysisSection title="全景时间线" count={data ? entries.length : null} loaded={data !== null} error={error} onRefresh={() => void reload()}>
      {entries.length === 0 ? (
        <Text size="sm" c="dimmed">
          事件、任务、材料、工作记录与便签都会汇到这里，目前还没有内容。
        </Text>
      ) : (
        <Stack gap="sm">
          {entries.map((entry, index) => {
            const kind = KIND[text(entry['kind'])] ?? { label: text(entry['kind']), color: 'gray', variant: 'default' };
            return (
              <Group key={`${text(entry['refId'])}-${index}`} align="flex-start" wrap="nowrap">
                <Text size="sm" w={80} c="dimmed">
                  {shortDate(entry['date']) || text(entry['dateText']) || '日期待定'}
                </Text>
                <Badge color={kind.color} variant={kind.variant}>
                  {kind.label}
                </Badge>
                <Stack gap={0}>
                  <Text size="sm" fw={600}>
                    {text(entry['title'])}
                  </Text>
                  {text(entry['text']) && (
                    <Text size="xs" c="dimmed">
                      {text(entry['text'])}
                    </Text>
                  )}
                </Stack>
              </Group>
            );
          })}
        </Stack>
      )}
    </AnalysisSection>
  );
}
