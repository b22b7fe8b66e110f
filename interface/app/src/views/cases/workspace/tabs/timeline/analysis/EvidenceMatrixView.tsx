import { List, Stack, Table, Text } from '@mantine/core';
import type { JsonRecord } from '@tavio/norvel-api';
import { useCallback } from 'react';
import { useServices } from '../../../../../../session/services';
import { useCaseWorkspace } from '../../../workspaceState';
import { AnalysisSection, useViewData } from './AnalysisSection';
import { evidenceMatrix } from './evidenceMatrix';

/** "证据矩阵": the overview's issues against the materials they cite. */
export function EvidenceMatrixView() {
  const { api } = useServices();
  const { matterId } = useCaseWorkspace();
  const load = useCallback(() => api.main.matterOverview<JsonRecord>(matterId), [api, matterId]);
  const { data, error, reload } = useViewData(load, '证据矩阵加载失败');
  const overview = data && typeof data['overview'] === 'object' ? (data['overview'] as JsonRecord) : null;
  const matrix = evidenceMatrix(overview);
  return (
    <AnalysisSection title="证据矩阵" count={data ? matrix.rows.length : null} loaded={data !== null} error={error} onRefresh={() => void reload()}>
      {matrix.rows.length === 0 ? (
        <Text size="sm" c="dimmed">
          还没有争点。归入材料并生成案情概览后，这里按「争点 × 材料」列出证据对应关系。
        </Text>
      ) : (
        <Stack gap="sm">
          <Table withTableBorder>
            <Table.Thead>
              <Table.Tr>
                <Table.Th>争点</Table.Th>
                {matrix.columns.map((n) => (
                  <Table.Th key={n}>材料 {n}</Table.Th>
                ))}
                <Table.Th>证据说明</Table.Th>
              </Table.Tr>
            </Table.Thead>
            <Table.Tbody>
              {matrix.rows.map((row, index) => (
                <Table.Tr key={row.issueId}>
                  <Table.Td>
                    {index + 1}. {row.title}
                  </Table.Td>
                  {matrix.columns.map((n) => (
                    <Table.Td key={n} aria-label={`${row.cited.has(n) ? '引用了' : '未引用'}材料 ${n}`}>
                      {row.cited.has(n) ? '✓' : '·'}
                    </Table.Td>
                  ))}
                  <Table.Td>{row.notes.join('；')}</Table.Td>
                </Table.Tr>
              ))}
            </Table.Tbody>
          </Table>
          <Text size="xs" c="dimmed">
            材料编号对应案情概览里的引用序号；✓ 表示该争点引用了这份材料。
          </Text>
          {matrix.missingFacts.length > 0 && (
            <Stack gap={4}>
              <Text size="sm" fw={600}>
                待补证据 / 事实 · {matrix.missingFacts.length}
              </Text>
              <List size="sm">
                {matrix.missingFacts.map((fact) => (
                  <List.Item key={fact}>{fact}</List.Item>
                ))}
              </List>
            </Stack>
          )}
        </Stack>
      )}
    </AnalysisSection>
  );
}
