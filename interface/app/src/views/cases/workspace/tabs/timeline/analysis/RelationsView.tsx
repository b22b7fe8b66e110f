import { Badge, Box, Group, Stack, Text } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { ReactFlow } from '@xyflow/react';
import '@xyflow/react/dist/style.css';
import { useCallback, useMemo } from 'react';
import { useServices } from '../../../../../../session/services';
import { labelOf } from '../../../../../../frame/cases/codes';
import { text } from '../../../../../../frame/cases/snapshot';
import { partyRoleLabels, sideLabels } from '../../parties/partyCodes';
import { useCaseWorkspace } from '../../../workspaceState';
import { AnalysisSection, useViewData } from './AnalysisSection';
import { layoutRelations } from './relationsLayout';

const list = (value: unknown): JsonRecord[] => (Array.isArray(value) ? (value as JsonRecord[]) : []);

/** "关系图": the parties and their representatives, ours against the opposing side. */
export function RelationsView() {
  const { api } = useServices();
  const { matterId } = useCaseWorkspace();
  const load = useCallback(() => api.main.insights.relations<JsonRecord>(matterId), [api, matterId]);
  const { data, error, reload } = useViewData(load, '关系图加载失败');
  const nodes = list(data?.['nodes']);
  const edges = list(data?.['edges']);
  const graph = useMemo(() => layoutRelations(nodes, edges), [nodes, edges]);
  const parties = nodes.filter((node) => node['kind'] === 'party');
  return (
    <AnalysisSection title="当事人关系" count={data ? nodes.length : null} loaded={data !== null} error={error} onRefresh={() => void reload()}>
      {nodes.length === 0 ? (
        <Text size="sm" c="dimmed">
          登记当事人（含代理人）后，这里按我方 / 对方画出关系。
        </Text>
      ) : (
        <Stack gap="sm">
          <Box h={Math.max(200, nodes.length * 56)} role="img" aria-label="当事人关系图" style={{ border: '1px solid var(--mantine-color-default-border)', borderRadius: 8 }}>
            <ReactFlow nodes={graph.nodes} edges={graph.edges} fitView nodesDraggable={false} nodesConnectable={false} proOptions={{ hideAttribution: true }} />
          </Box>
          <Stack gap={4}>
            {parties.map((party) => (
              <Group key={text(party['id'])} gap="xs">
                <Badge variant={party['side'] === 'ours' ? 'filled' : 'default'}>
                  {party['side'] ? labelOf(sideLabels, party['side']) : '未标立场'}
                </Badge>
                <Text size="sm">
                  {text(party['label'])}
                  {party['role'] ? ` · ${labelOf(partyRoleLabels, party['role'])}` : ''}
                </Text>
              </Group>
            ))}
          </Stack>
        </Stack>
      )}
    </AnalysisSection>
  );
}
