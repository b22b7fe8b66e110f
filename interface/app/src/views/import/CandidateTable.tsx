import { Badge, Checkbox, Select, Stack, Table, Text, TextInput, Tooltip, UnstyledButton } from '@mantine/core';
import type { CaseListItem } from '../../frame';
import { localRoleChoices } from '../../frame/cases/localCases';
import type { CaseCandidate } from '../../host';
import { sizeText } from '../../ui/sizeText';
import { hasMappedRole, isLinked, matchOf, selectAllState, statusLabels, type CandidateEdit, type LinkChoices } from './importModel';

export interface CandidateTableProps {
  candidates: readonly CaseCandidate[];
  matchable: ReadonlyMap<string, CaseListItem>;
  linkChoices: LinkChoices;
  disabled: boolean;
  activeId: string | null;
  onActivate: (id: string) => void;
  onEdit: (id: string, edit: CandidateEdit) => void;
  onToggleAll: () => void;
  onLinkChoice: (id: string, linked: boolean) => void;
}

const roleData = [...localRoleChoices];
const statusColor = { ready: 'teal', review: 'yellow', excluded: 'gray' } as const;

/** "案件候选": one row per recognised folder, in scan order, each editable. */
export function CandidateTable(props: CandidateTableProps) {
  const { candidates, matchable, linkChoices, disabled, onActivate, onEdit } = props;
  const all = selectAllState(candidates);
  return (
    <Table verticalSpacing="sm" aria-label="案件候选" className="import-table">
      <Table.Thead>
        <Table.Tr>
          <Table.Th w={40}>
            <Checkbox
              aria-label="全选案件"
              checked={all === 'all'}
              indeterminate={all === 'some'}
              disabled={disabled || candidates.length === 0}
              onChange={props.onToggleAll}
            />
          </Table.Th>
          <Table.Th>案件名称</Table.Th>
          <Table.Th w={150}>代理角色</Table.Th>
          <Table.Th w={100}>文件</Table.Th>
          <Table.Th w={130}>识别结果</Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {candidates.map((candidate) => {
          const match = matchOf(candidate, matchable);
          const linked = isLinked(candidate, matchable, linkChoices);
          const activate = () => onActivate(candidate.id);
          const details = [candidate.caseNumber, candidate.stage].filter((part) => part).join(' · ');
          return (
            <Table.Tr
              key={candidate.id}
              data-active={props.activeId === candidate.id || undefined}
              data-testid="import-candidate"
              onFocusCapture={activate}
            >
              <Table.Td>
                <Checkbox
                  aria-label={`选择 ${candidate.suggestedName}`}
                  checked={candidate.selected}
                  disabled={disabled}
                  onChange={(event) => onEdit(candidate.id, { selected: event.currentTarget.checked })}
                />
              </Table.Td>
              <Table.Td>
                <Stack gap={4}>
                  <TextInput
                    aria-label="案件名称"
                    value={candidate.suggestedName}
                    disabled={disabled}
                    error={candidate.selected && candidate.suggestedName.trim() === '' ? '案件名称不能为空' : undefined}
                    onChange={(event) => onEdit(candidate.id, { suggestedName: event.currentTarget.value })}
                  />
                  <Tooltip label={candidate.sourcePath} openDelay={300}>
                    <UnstyledButton className="import-folder" onClick={activate}>
                      <Text size="xs" c="dimmed" truncate>
                        {candidate.folderName}
                      </Text>
                    </UnstyledButton>
                  </Tooltip>
                  {details && (
                    <Text size="xs" c="dimmed">
                      {details}
                    </Text>
                  )}
                  {match && (
                    <Checkbox
                      size="xs"
                      label={`关联到云端已有的「${match.name}」，不新建`}
                      checked={linked}
                      disabled={disabled}
                      onChange={(event) => props.onLinkChoice(candidate.id, event.currentTarget.checked)}
                    />
                  )}
                </Stack>
              </Table.Td>
              <Table.Td>
                <Select
                  aria-label={`${candidate.suggestedName}的代理角色`}
                  placeholder="选择角色"
                  data={roleData}
                  value={hasMappedRole(candidate.role) ? candidate.role : null}
                  disabled={disabled || linked}
                  allowDeselect={false}
                  onChange={(value) => value && onEdit(candidate.id, { role: value })}
                />
              </Table.Td>
              <Table.Td>
                <Text size="sm">{candidate.fileCount}</Text>
                <Text size="xs" c="dimmed">
                  {sizeText(candidate.totalBytes)}
                </Text>
              </Table.Td>
              <Table.Td>
                <Badge variant="light" color={statusColor[candidate.status]} data-testid="import-status">
                  {statusLabels[candidate.status]} · {candidate.confidence}%
                </Badge>
              </Table.Td>
            </Table.Tr>
          );
        })}
      </Table.Tbody>
    </Table>
  );
}
