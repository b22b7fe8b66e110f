import { Alert, Select, TextInput } from '@mantine/core';
import { useEffect, useState } from 'react';
import { FormDialog } from '../../../../ui/dialogs/FormDialog';
import { CaseCausePicker, type CauseChoice } from '../../create/CaseCausePicker';
import { roleOptions, trackKey } from '../../../../frame/cases/codes';
import { text } from '../../../../frame/cases/snapshot';
import { useCaseWorkspace } from '../workspaceState';
import { editFormOf, editPatch, type EditMatterForm } from './editPatch';

/** "编辑案件信息": title, role, cause and the four texts of the matter. */
export function EditMatterDialog({ opened, onClose }: { opened: boolean; onClose: () => void }) {
  const workspace = useCaseWorkspace();
  const { matter, cause, tracks, busy, actionError } = workspace;
  const [form, setForm] = useState<EditMatterForm>(() => editFormOf(matter));
  const [causeChoice, setCauseChoice] = useState<CauseChoice | null>(null);

  useEffect(() => {
    if (!opened) return;
    setForm(editFormOf(matter));
    const code = text(matter.causeCode);
    setCauseChoice(code ? { code, name: text(cause?.name) || code } : null);
  }, [opened, matter, cause]);

  const patch = editPatch(matter, form);
  const canSave = Object.keys(patch).length > 0 && form.title.trim() !== '';
  const caseType = text(matter.caseType);
  const roleChanged = form.role !== text(matter.role);
  const unmodelled = roleChanged && tracks[trackKey(caseType, form.role)] === null;
  const set = (changes: Partial<EditMatterForm>) => setForm((f) => ({ ...f, ...changes }));

  return (
    <FormDialog
      opened={opened}
      onClose={onClose}
      title="编辑案件信息"
      busy={busy}
      canSubmit={canSave}
      error={actionError}
      onSubmit={() => {
        void workspace.update(patch).then((ok) => ok && onClose());
      }}
    >
      <TextInput label="案件标题" required value={form.title} onChange={(e) => set({ title: e.currentTarget.value })} />
      <Select
        label="我方角色"
        data={roleOptions}
        value={form.role}
        allowDeselect={false}
        description="改角色会切换程序线，已推导的期限按新程序线重算"
        onChange={(role) => role && set({ role })}
      />
      {unmodelled && (
        <Alert color="orange" variant="light" py="xs">
          这条程序线尚未建模，期限暂不自动生成
        </Alert>
      )}
      <CaseCausePicker
        caseType={caseType}
        value={causeChoice}
        onChange={(choice) => {
          setCauseChoice(choice);
          set({ causeCode: choice?.code ?? null });
        }}
      />
      <TextInput label="我方当事人" placeholder="如：恒远建设" value={form.ourParty} onChange={(e) => set({ ourParty: e.currentTarget.value })} />
      <TextInput label="对方当事人" placeholder="如：张三" value={form.counterparty} onChange={(e) => set({ counterparty: e.currentTarget.value })} />
      <TextInput label="受理法院" placeholder="如：北京市朝阳区人民法院" value={form.court} onChange={(e) => set({ court: e.currentTarget.value })} />
      <TextInput label="案号" placeholder="如：(2026)京0105民初889号" value={form.caseNo} onChange={(e) => set({ caseNo: e.currentTarget.value })} />
    </FormDialog>
  );
}
