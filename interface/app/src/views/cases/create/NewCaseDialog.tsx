import { Alert, Badge, Button, Group, Loader, Modal, Select, Stack, Switch, Text, Textarea, TextInput } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { SubmitForm } from '../../../ui/forms/SubmitForm';
import { toast } from '../../../ui/toasts/toasts';
import { useServices } from '../../../session/services';
import { caseTypeOptions, hasCauseDictionary, roleOptions, trackKey } from '../../../frame/cases/codes';
import { text, type TrackMap } from '../../../frame/cases/snapshot';
import { CaseCausePicker } from './CaseCausePicker';
import {
  applyRecognised,
  createCaseFromForm,
  emptyNewCaseForm,
  extrasFromMeta,
  titleFromMeta,
  type ChatSource,
  type Extras,
  type NewCaseForm,
  type RecognisableField,
  type RecognisedFacts,
} from './newCaseForm';
import { recogniseCaseText } from './recogniseCaseText';

export interface CreatedCase {
  matterId: string;
  draftId: string | null;
  title: string;
}

export interface NewCaseDialogProps {
  opened: boolean;
  tracks: TrackMap;
  /** Chat mode: the case is created from selected messages of a conversation. */
  chat?: ChatSource | null;
  onClose: () => void;
  onCreated: (created: CreatedCase) => void;
}

interface FormState {
  form: NewCaseForm;
  touched: Set<RecognisableField>;
  autoFilled: Set<RecognisableField>;
}

const freshState = (): FormState => ({ form: emptyNewCaseForm, touched: new Set(), autoFilled: new Set() });
const recogniseDelayMs = 800;

function AutoLabel({ label, auto }: { label: string; auto: boolean }): ReactNode {
  return (
    <Group gap={6} component="span">
      {label}
      {auto && (
        <Badge size="xs" variant="light" color="teal">
          已自动识别
        </Badge>
      )}
    </Group>
  );
}

/** "新建案件": the form, filled as far as possible from a pasted or typed description. */
export function NewCaseDialog({ opened, tracks, chat = null, onClose, onCreated }: NewCaseDialogProps) {
  const { api } = useServices();
  const [state, setState] = useState<FormState>(freshState);
  const [description, setDescription] = useState('');
  const [recognising, setRecognising] = useState(false);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  // Each opening is one session; answers that arrive for an older one are ignored.
  const session = useRef(0);
  const latestReading = useRef(0);
  const extras = useRef<Extras>({});
  const pendingReading = useRef<Promise<void>>(Promise.resolve());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const reset = useCallback(() => {
    session.current += 1;
    latestReading.current += 1;
    if (timer.current) clearTimeout(timer.current);
    extras.current = {};
    pendingReading.current = Promise.resolve();
    setState(freshState());
    setDescription('');
    setRecognising(false);
    setSaveError(null);
  }, []);

  useEffect(() => {
    if (!opened) reset();
  }, [opened, reset]);
  useEffect(() => () => {
    session.current += 1;
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const applyFacts = useCallback(
    async (facts: RecognisedFacts & { causeName?: string | null }) => {
      const mine = session.current;
      setState((s) => ({ ...s, ...applyRecognised(s.form, s.touched, s.autoFilled, facts) }));
      const causeName = facts.causeName?.trim();
      if (!causeName) return;
      const caseType = facts.caseType || 'civil';
      if (!hasCauseDictionary(caseType)) return;
      try {
        const entries = await api.main.caseCauses<JsonRecord[]>(caseType, causeName);
        const entry = (Array.isArray(entries) ? entries : []).find((e) => text(e.name) === causeName);
        if (!entry || mine !== session.current) return;
        setState((s) => {
          if (s.touched.has('cause')) return s;
          return { ...s, form: { ...s.form, cause: { code: text(entry.code), name: causeName } }, autoFilled: new Set(s.autoFilled).add('cause') };
        });
      } catch {
        // A failed search sets nothing.
      }
    },
    [api],
  );

  const recognise = useCallback(
    (source: string) => {
      const local = recogniseCaseText(source, new Date());
      void applyFacts({ title: local.title, role: local.role, caseType: local.caseType, causeName: local.cause });
      const mine = session.current;
      const number = ++latestReading.current;
      setRecognising(true);
      pendingReading.current = api.main
        .extractCaseMeta<JsonRecord>({ sourceText: source })
        .then(async (meta) => {
          if (number !== latestReading.current || mine !== session.current) return;
          extras.current = extrasFromMeta(meta);
          const caseType = meta.suggestedCaseType === 'civil' || meta.suggestedCaseType === 'criminal' ? meta.suggestedCaseType : null;
          await applyFacts({ title: titleFromMeta(meta), role: text(meta.suggestedRole) || null, caseType, causeName: text(meta.causeName) });
        })
        .catch(() => undefined)
        .finally(() => {
          if (number === latestReading.current && mine === session.current) setRecognising(false);
        });
    },
    [api, applyFacts],
  );

  const onDescription = (value: string) => {
    setDescription(value);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      if (value.trim()) recognise(value.trim());
    }, recogniseDelayMs);
  };

  const touch = (field: RecognisableField, changes: Partial<NewCaseForm>) =>
    setState((s) => {
      const autoFilled = new Set(s.autoFilled);
      autoFilled.delete(field);
      return { form: { ...s.form, ...changes }, touched: new Set(s.touched).add(field), autoFilled };
    });

  const { form, autoFilled } = state;
  const canSave = form.title.trim() !== '' && !saving;

  const save = async () => {
    if (!canSave) return;
    const mine = session.current;
    setSaving(true);
    setSaveError(null);
    try {
      const result = await createCaseFromForm(api, {
        form,
        description: chat ? '' : description,
        chat,
        extras: () => pendingReading.current.then(() => extras.current),
      });
      if (result.warning) toast.warn(`案件「${result.title}」已创建，${result.warning}`);
      else toast.success(`案件「${result.title}」已创建`);
      onClose();
      onCreated({ matterId: result.matterId, draftId: result.draftId, title: result.title });
    } catch (error) {
      if (mine === session.current) setSaveError(errorText(error, '创建失败，请重试'));
    } finally {
      setSaving(false);
    }
  };

  const unmodelled = tracks[trackKey(form.caseType, form.role)] === null;
  const submitLabel = chat ? '创建案件并导入对话' : description.trim() ? '创建案件并解析案情' : '创建案件';
  const selectionCount = Array.isArray(chat?.selections) ? chat.selections.length : 0;

  return (
    <Modal
      opened={opened}
      onClose={() => !saving && onClose()}
      title={chat ? '从对话创建案件' : '新建案件'}
      size="lg"
      centered
      closeOnClickOutside={!saving}
      closeOnEscape={!saving}
      withCloseButton={!saving}
      closeButtonProps={{ 'aria-label': '关闭' }}
    >
      <SubmitForm onSubmit={() => void save()} disabled={!canSave}>
        <Stack gap="sm">
          <Text size="sm" c="dimmed">
            {chat
              ? `已选 ${selectionCount} 条消息，建案后按对话内容抽取事件并推导期限。`
              : '案件建在云端；记录案件事件后期限自动推导，本机文件夹可在案件页再关联。'}
          </Text>
          {!chat && (
            <div className="new-case-capture">
              <Group gap={6} mb={4}>
                <Text fw={600} size="sm">
                  AI 识别案情
                </Text>
                {recognising && <Loader size={12} aria-label="识别中" />}
              </Group>
              <Text size="xs" c="dimmed" mb={6}>
                说一段、贴一段或上传材料，自动填标题、类型、角色与案由
              </Text>
              <Textarea
                aria-label="案情描述"
                rows={3}
                placeholder="如：恒远建设被诉，建设工程合同纠纷，9 月 10 日收到北京市朝阳区人民法院开庭传票…"
                value={description}
                disabled={saving}
                onChange={(event) => onDescription(event.currentTarget.value)}
              />
              {/* The dictation and material-recognition buttons sit here once voice input and uploads come. */}
            </div>
          )}
          <TextInput
            label={<AutoLabel label="案件标题 " auto={autoFilled.has('title')} />}
            required
            placeholder="如：张三诉某公司买卖合同纠纷"
            value={form.title}
            onChange={(event) => touch('title', { title: event.currentTarget.value })}
          />
          <Group grow>
            <Select
              label={<AutoLabel label="案件类型 " auto={autoFilled.has('caseType')} />}
              data={caseTypeOptions}
              value={form.caseType}
              allowDeselect={false}
              onChange={(caseType) => caseType && touch('caseType', caseType !== form.caseType ? { caseType, cause: null } : { caseType })}
            />
            <Select
              label={<AutoLabel label="我方角色 " auto={autoFilled.has('role')} />}
              data={roleOptions}
              value={form.role}
              allowDeselect={false}
              onChange={(role) => role && touch('role', { role })}
            />
          </Group>
          <CaseCausePicker
            caseType={form.caseType}
            value={form.cause}
            hint={autoFilled.has('cause') ? '已自动识别' : undefined}
            onChange={(cause) => touch('cause', { cause })}
          />
          <Group>
            <Switch label="小额诉讼" checked={form.smallClaims} onChange={(e) => setState((s) => ({ ...s, form: { ...s.form, smallClaims: e.currentTarget.checked } }))} />
            <Switch label="涉外" checked={form.foreignRelated} onChange={(e) => setState((s) => ({ ...s, form: { ...s.form, foreignRelated: e.currentTarget.checked } }))} />
          </Group>
          {unmodelled && (
            <Alert color="orange" variant="light" py="xs">
              这条程序线尚未建模，期限暂不自动生成
            </Alert>
          )}
          {saveError && (
            <Alert color="red" variant="light" py="xs" role="alert">
              {saveError}
            </Alert>
          )}
          <Group justify="space-between" mt="xs">
            <Text size="xs" c="dimmed">
              创建后可在案件页继续补充
            </Text>
            <Group gap="sm">
              <Button variant="default" onClick={onClose} disabled={saving}>
                取消
              </Button>
              <Button type="submit" disabled={!canSave}>
                {saving ? '创建中…' : submitLabel}
              </Button>
            </Group>
          </Group>
        </Stack>
      </SubmitForm>
    </Modal>
  );
}
