import { Select, TextInput } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { FormDialog } from '../../../../../ui/dialogs/FormDialog';
import { text } from '../../../../../frame/cases/snapshot';
import { fenOfText, yuanTextOfFen } from '../../money';
import { todayText } from '../records/recordForm';
import { interestKindOptions, obligationKindOptions, obligationStatusOptions, titleKindOptions, titleOptionLabel } from './executionCodes';
import { newObligationForm, obligationFormOf, obligationPayload, obligationSavable, type ObligationForm } from './obligationForm';

/** Saves through `save`; shows the service's sentence inside the dialog and closes on success. */
function useDialogSave(opened: boolean, onClose: () => void) {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (opened) setError(null);
  }, [opened]);
  const run = async (save: () => Promise<void>, fallback: string) => {
    setSaving(true);
    setError(null);
    try {
      await save();
      onClose();
    } catch (err) {
      setError(errorText(err, fallback));
    } finally {
      setSaving(false);
    }
  };
  return { saving, error, run };
}

const nullable = (value: string) => (value.trim() ? value.trim() : null);

export function TitleDialog({ title, onClose, onSave }: { title: JsonRecord | null | undefined; onClose: () => void; onSave: (payload: JsonRecord) => Promise<void> }) {
  const opened = title !== undefined;
  const [form, setForm] = useState({ kind: 'judgment', effectiveAt: '', docNo: '', issuedBy: '', summary: '' });
  const { saving, error, run } = useDialogSave(opened, onClose);
  useEffect(() => {
    if (!opened) return;
    setForm({
      kind: text(title?.kind) || 'judgment',
      effectiveAt: text(title?.effectiveAt),
      docNo: text(title?.docNo),
      issuedBy: text(title?.issuedBy),
      summary: text(title?.summary),
    });
  }, [opened, title]);
  const set = (changes: Partial<typeof form>) => setForm((f) => ({ ...f, ...changes }));
  const payload = () => ({
    kind: form.kind,
    docNo: nullable(form.docNo),
    issuedBy: nullable(form.issuedBy),
    summary: nullable(form.summary),
    effectiveAt: form.effectiveAt || null,
  });
  return (
    <FormDialog opened={opened} onClose={onClose} title={title ? '编辑执行依据' : '新增执行依据'} busy={saving} canSubmit error={error} onSubmit={() => void run(() => onSave(payload()), title ? '保存失败' : '新增失败')}>
      <Select label="文书类型" data={titleKindOptions} value={form.kind} allowDeselect={false} onChange={(kind) => kind && set({ kind })} />
      <TextInput label="生效日期" type="date" value={form.effectiveAt} onChange={(e) => set({ effectiveAt: e.currentTarget.value })} />
      <TextInput label="文号" placeholder="如：(2026)京0105民初889号" value={form.docNo} onChange={(e) => set({ docNo: e.currentTarget.value })} />
      <TextInput label="作出机关" placeholder="如：北京市朝阳区人民法院" value={form.issuedBy} onChange={(e) => set({ issuedBy: e.currentTarget.value })} />
      <TextInput label="主文摘要" placeholder="判令内容一句话" value={form.summary} onChange={(e) => set({ summary: e.currentTarget.value })} />
    </FormDialog>
  );
}

export interface ObligationDialogProps {
  obligation: JsonRecord | null | undefined;
  titles: readonly JsonRecord[];
  onClose: () => void;
  onSave: (payload: JsonRecord) => Promise<void>;
}

export function ObligationDialog({ obligation, titles, onClose, onSave }: ObligationDialogProps) {
  const opened = obligation !== undefined;
  const editing = Boolean(obligation);
  const [form, setForm] = useState<ObligationForm>(() => newObligationForm(''));
  const { saving, error, run } = useDialogSave(opened, onClose);
  useEffect(() => {
    if (opened) setForm(obligation ? obligationFormOf(obligation) : newObligationForm(text(titles[0]?.id)));
  }, [opened, obligation, titles]);
  const set = (changes: Partial<ObligationForm>) => setForm((f) => ({ ...f, ...changes }));
  const monetary = form.kind === 'monetary';
  return (
    <FormDialog
      opened={opened}
      onClose={onClose}
      title={editing ? '编辑执行标的' : '新增执行标的'}
      busy={saving}
      canSubmit={obligationSavable(form)}
      error={error}
      onSubmit={() => void run(() => onSave(obligationPayload(form, editing)), editing ? '保存失败' : '新增失败')}
    >
      <Select
        label="执行依据"
        required
        disabled={editing}
        data={titles.map((t) => ({ value: text(t.id), label: titleOptionLabel(t) }))}
        value={form.titleId || null}
        allowDeselect={false}
        onChange={(titleId) => titleId && set({ titleId })}
      />
      <Select label="类型" aria-label="标的类型" disabled={editing} data={obligationKindOptions} value={form.kind} allowDeselect={false} onChange={(kind) => kind && set({ kind })} />
      {editing && <Select label="状态" data={obligationStatusOptions} value={form.status} allowDeselect={false} onChange={(status) => status && set({ status })} />}
      <TextInput label="内容" required placeholder={monetary ? '如：支付货款' : '如：腾退房屋'} value={form.description} onChange={(e) => set({ description: e.currentTarget.value })} />
      {monetary && (
        <>
          <TextInput label="本金（元）" required inputMode="decimal" value={form.principal} onChange={(e) => set({ principal: e.currentTarget.value })} />
          <TextInput label="费用（元）" inputMode="decimal" placeholder="诉讼费、执行费等" value={form.fees} onChange={(e) => set({ fees: e.currentTarget.value })} />
          <TextInput label="迟延履行利息起算" aria-label="迟延履行利息起算日" type="date" value={form.delayFrom} onChange={(e) => set({ delayFrom: e.currentTarget.value })} />
          <Select label="利息约定" data={interestKindOptions} value={form.interestKind} allowDeselect={false} onChange={(interestKind) => interestKind && set({ interestKind })} />
          {form.interestKind === 'fixed' && <TextInput label="年利率（%）" required inputMode="decimal" value={form.rate} onChange={(e) => set({ rate: e.currentTarget.value })} />}
          {form.interestKind === 'lpr' && <TextInput label="LPR 倍数" required inputMode="decimal" value={form.multiple} onChange={(e) => set({ multiple: e.currentTarget.value })} />}
          {form.interestKind !== 'none' && (
            <>
              <TextInput label="起算日" aria-label="计息起算日" required type="date" value={form.from} onChange={(e) => set({ from: e.currentTarget.value })} />
              <TextInput label="截止日" aria-label="计息截止日" type="date" value={form.to} onChange={(e) => set({ to: e.currentTarget.value })} />
            </>
          )}
        </>
      )}
    </FormDialog>
  );
}

export interface PaymentDialogProps {
  opened: boolean;
  obligations: readonly JsonRecord[];
  onClose: () => void;
  onSave: (payload: JsonRecord) => Promise<void>;
}

export function PaymentDialog({ opened, obligations, onClose, onSave }: PaymentDialogProps) {
  const open = obligations.filter((o) => o.status === 'open');
  const [form, setForm] = useState({ obligationId: '', paidAt: '', amount: '', note: '' });
  const { saving, error, run } = useDialogSave(opened, onClose);
  useEffect(() => {
    if (opened) setForm({ obligationId: text(open[0]?.id), paidAt: todayText(), amount: '', note: '' });
    // Only a fresh opening resets the form.
  }, [opened]);
  const set = (changes: Partial<typeof form>) => setForm((f) => ({ ...f, ...changes }));
  const fen = fenOfText(form.amount);
  const savable = Boolean(form.obligationId) && Boolean(form.paidAt) && fen !== null && fen > 0;
  const payload = () => ({ obligationId: form.obligationId, paidAt: form.paidAt, amount: yuanTextOfFen(fen ?? 0), note: nullable(form.note) });
  return (
    <FormDialog opened={opened} onClose={onClose} title="登记到位款项" busy={saving} canSubmit={savable} error={error} onSubmit={() => void run(() => onSave(payload()), '登记失败')}>
      <Select
        label="对应标的"
        data={open.map((o) => ({ value: text(o.id), label: text(o.description) }))}
        value={form.obligationId || null}
        allowDeselect={false}
        onChange={(obligationId) => obligationId && set({ obligationId })}
      />
      <TextInput label="到账日期" type="date" value={form.paidAt} onChange={(e) => set({ paidAt: e.currentTarget.value })} />
      <TextInput label="金额（元）" required inputMode="decimal" value={form.amount} onChange={(e) => set({ amount: e.currentTarget.value })} />
      <TextInput label="备注" placeholder="如：法院划扣" value={form.note} onChange={(e) => set({ note: e.currentTarget.value })} />
    </FormDialog>
  );
}
