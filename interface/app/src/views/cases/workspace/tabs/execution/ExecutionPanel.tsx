import { Alert, Badge, Button, Group, Loader, SimpleGrid, Stack, Text, Tooltip } from '@mantine/core';
import { errorText, isApiError, type JsonRecord } from '@tavio/norvel-api';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useServices } from '../../../../../session/services';
import { shortDate } from '../../../../../frame/cases/dates';
import { text } from '../../../../../frame/cases/snapshot';
import { amountText, fenOf, moneyText, sumFen } from '../../money';
import { useCaseWorkspace } from '../../workspaceState';
import { interestText, obligationKindLabels, obligationStatusLabels, titleKindLabels, titleStatusLabels } from './executionCodes';
import { ObligationDialog, PaymentDialog, TitleDialog } from './ExecutionDialogs';

interface Ledger {
  titles: JsonRecord[];
  obligations: JsonRecord[];
  repayments: JsonRecord[];
  summary: JsonRecord;
}

const list = (value: unknown): JsonRecord[] => (Array.isArray(value) ? (value as JsonRecord[]) : []);
const yuan = (value: unknown) => amountText(fenOf(value));

function Section({ title, action, children }: { title: string; action: ReactNode; children: ReactNode }) {
  return (
    <section aria-label={title}>
      <Group justify="space-between" mb="xs">
        <Text fw={600}>{title}</Text>
        {action}
      </Group>
      <div className="workspace-card">{children}</div>
    </section>
  );
}

/** "执行": the enforceable titles, their obligations, payments received and the settlement. */
export function ExecutionPanel() {
  const { api } = useServices();
  const { matterId } = useCaseWorkspace();
  const execution = useMemo(() => api.main.execution(matterId), [api, matterId]);
  const [ledger, setLedger] = useState<Ledger | null>(null);
  const [loading, setLoading] = useState(true);
  const [closed, setClosed] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [titleDialog, setTitleDialog] = useState<JsonRecord | null | undefined>(undefined);
  const [obligationDialog, setObligationDialog] = useState<JsonRecord | null | undefined>(undefined);
  const [paying, setPaying] = useState(false);
  // A failure after a first good load keeps the ledger and shows the error line instead.
  const loaded = useRef(false);

  const load = useCallback(async () => {
    try {
      const [titles, obligations, repayments, summary] = await Promise.all([
        execution.titles.list<JsonRecord[]>(),
        execution.obligations.list<JsonRecord[]>(),
        execution.repayments.list<JsonRecord[]>(),
        execution.summary<JsonRecord>(),
      ]);
      loaded.current = true;
      setLedger({ titles: list(titles), obligations: list(obligations), repayments: list(repayments), summary: summary ?? {} });
      setClosed(null);
    } catch (err) {
      if (isApiError(err) && err.code === 'NOT_EXECUTION_MATTER') setClosed('');
      else if (!loaded.current) setClosed(errorText(err, '执行数据加载失败'));
      else setError(errorText(err, '执行数据加载失败'));
    } finally {
      setLoading(false);
    }
  }, [execution]);

  useEffect(() => {
    void load();
  }, [load]);

  const change = async (action: () => Promise<unknown>, fallback: string) => {
    setBusy(true);
    setError(null);
    try {
      await action();
    } catch (err) {
      setError(errorText(err, fallback));
    } finally {
      setBusy(false);
      await load();
    }
  };

  if (loading && !ledger) {
    return (
      <Group gap="xs">
        <Loader size="xs" />
        <Text size="sm" c="dimmed">正在加载执行数据…</Text>
      </Group>
    );
  }
  if (closed !== null || !ledger) {
    return (
      <Stack align="center" py="xl" gap="xs">
        <Text fw={600}>执行工作台只对执行案件开放</Text>
        <Text size="sm" c="dimmed" maw={480} ta="center">
          {closed || '案件进入执行程序（记录「申请执行」等事件）后，这里登记执行依据、标的与到位款项，并自动结算。'}
        </Text>
      </Stack>
    );
  }

  const { titles, obligations, repayments, summary } = ledger;
  const totals = (summary.totals ?? {}) as JsonRecord;
  const balances = new Map(list(summary.obligations).map((entry) => [text((entry.obligation as JsonRecord | undefined)?.id), (entry.balance ?? {}) as JsonRecord]));
  const obligationById = new Map(obligations.map((o) => [text(o.id), o]));

  return (
    <Stack gap="lg">
      <section aria-label="结算">
        <Text fw={600} mb="xs">
          结算 · 截至 {shortDate(summary.asOf)}
        </Text>
        <SimpleGrid cols={5} className="workspace-card">
          {[
            ['本金', totals.principal],
            ['利息', totals.interest],
            ['费用', totals.fees],
            ['已到位', totals.paid],
            ['未到位合计', totals.total],
          ].map(([label, value]) => (
            <div key={String(label)}>
              <Text size="xs" c="dimmed">{String(label)}</Text>
              <Text fw={600}>{moneyText(value ?? 0)}</Text>
            </div>
          ))}
        </SimpleGrid>
        {error && <Alert color="red" variant="light" py="xs" mt="xs" role="alert">{error}</Alert>}
      </section>

      <Section title={`执行依据 · ${titles.length}`} action={<Button size="xs" onClick={() => setTitleDialog(null)} disabled={busy}>新增依据</Button>}>
        {titles.length === 0 && <Text size="sm" c="dimmed">先登记生效法律文书（判决 / 裁定 / 调解书等），再挂执行标的。</Text>}
        {titles.map((title) => (
          <Group key={text(title.id)} className="workspace-row" justify="space-between" wrap="nowrap">
            <div>
              <Text size="sm" fw={500}>
                {titleKindLabels[text(title.kind)] ?? text(title.kind)}
                {text(title.docNo) ? ` · ${text(title.docNo)}` : ''}
              </Text>
              <Text size="xs" c="dimmed">
                {text(title.issuedBy) || '作出机关未填'}
                {text(title.effectiveAt) ? ` · ${shortDate(title.effectiveAt)} 生效` : ''}
                {text(title.summary) ? ` · ${text(title.summary)}` : ''}
              </Text>
            </div>
            <Group gap={4} wrap="nowrap">
              <Badge size="sm" variant="light" color={title.status === 'confirmed' ? 'teal' : 'gray'}>
                {titleStatusLabels[text(title.status)] ?? text(title.status)}
              </Badge>
              <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => setTitleDialog(title)}>编辑</Button>
              <Button size="compact-xs" variant="subtle" color="red" disabled={busy} onClick={() => void change(() => execution.titles.remove(text(title.id)), '删除执行依据失败')}>
                删除
              </Button>
            </Group>
          </Group>
        ))}
      </Section>

      <Section
        title={`执行标的 · ${obligations.length}`}
        action={
          <Tooltip label="先登记执行依据" disabled={titles.length > 0}>
            <Button size="xs" onClick={() => setObligationDialog(null)} disabled={busy || titles.length === 0}>新增标的</Button>
          </Tooltip>
        }
      >
        {obligations.length === 0 && <Text size="sm" c="dimmed">还没有执行标的。</Text>}
        {obligations.map((o) => {
          const balance = balances.get(text(o.id));
          const monetary = o.kind === 'monetary';
          return (
            <Group key={text(o.id)} className="workspace-row" justify="space-between" wrap="nowrap">
              <div>
                <Text size="sm" fw={500}>{text(o.description)}</Text>
                <Text size="xs" c="dimmed">
                  {obligationKindLabels[text(o.kind)] ?? text(o.kind)}
                  {monetary ? ` · 本金 ¥ ${yuan(o.principal)} · ${interestText(o.interestSpec)}` : ''}
                </Text>
                {balance && (
                  <Text size="xs">
                    未到位 ¥ {yuan(balance.total)}（本金 {yuan(balance.principal)} · 利息 {amountText(sumFen(balance.interest, balance.accruedInterest))} · 费用 {yuan(balance.fees)}）· 已付{' '}
                    {amountText(sumFen(balance.paidPrincipal, balance.paidInterest, balance.paidFees))}
                  </Text>
                )}
              </div>
              <Group gap={4} wrap="nowrap">
                <Badge size="sm" variant="light" color={o.status === 'open' ? 'orange' : 'teal'}>
                  {obligationStatusLabels[text(o.status)] ?? text(o.status)}
                </Badge>
                <Tooltip label="按 费用→利息→本金 重算全部还款的抵扣">
                  <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => void change(() => execution.obligations.recalc(text(o.id)), '重算失败')}>
                    重算抵扣
                  </Button>
                </Tooltip>
                <Button size="compact-xs" variant="subtle" disabled={busy} onClick={() => setObligationDialog(o)}>编辑</Button>
                <Button size="compact-xs" variant="subtle" color="red" disabled={busy} onClick={() => void change(() => execution.obligations.remove(text(o.id)), '删除执行标的失败')}>
                  删除
                </Button>
              </Group>
            </Group>
          );
        })}
      </Section>

      <Section
        title={`到位款项 · ${repayments.length}`}
        action={
          <Tooltip label="先登记执行标的" disabled={obligations.length > 0}>
            <Button size="xs" onClick={() => setPaying(true)} disabled={busy || obligations.length === 0}>登记到账</Button>
          </Tooltip>
        }
      >
        {repayments.length === 0 && <Text size="sm" c="dimmed">还没有到位款项。</Text>}
        {repayments.map((r) => {
          const allocation = (r.allocation ?? {}) as JsonRecord;
          const obligation = obligationById.get(text(r.obligationId));
          return (
            <Group key={text(r.id)} className="workspace-row" justify="space-between" wrap="nowrap">
              <div>
                <Text size="sm" fw={500}>
                  {moneyText(r.amount)} · {obligation ? text(obligation.description) : '已删除的标的'}
                </Text>
                <Text size="xs" c="dimmed">
                  {shortDate(r.paidAt)} 到账 · 抵费用 {yuan(allocation.fees)} · 抵利息 {yuan(allocation.interest)} · 抵本金 {yuan(allocation.principal)}
                  {text(r.note) ? ` · ${text(r.note)}` : ''}
                </Text>
              </div>
              <Button size="compact-xs" variant="subtle" color="red" disabled={busy} onClick={() => void change(() => execution.repayments.remove(text(r.id)), '删除款项失败')}>
                删除
              </Button>
            </Group>
          );
        })}
      </Section>

      <TitleDialog
        title={titleDialog}
        onClose={() => setTitleDialog(undefined)}
        onSave={async (payload) => {
          if (titleDialog) await execution.titles.update(text(titleDialog.id), { ...payload, version: titleDialog.version });
          else await execution.titles.create(payload);
          await load();
        }}
      />
      <ObligationDialog
        obligation={obligationDialog}
        titles={titles}
        onClose={() => setObligationDialog(undefined)}
        onSave={async (payload) => {
          if (obligationDialog) await execution.obligations.update(text(obligationDialog.id), { ...payload, version: obligationDialog.version });
          else await execution.obligations.create(payload);
          await load();
        }}
      />
      <PaymentDialog
        opened={paying}
        obligations={obligations}
        onClose={() => setPaying(false)}
        onSave={async (payload) => {
          await execution.repayments.create(payload);
          await load();
        }}
      />
    </Stack>
  );
}
