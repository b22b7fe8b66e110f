import { Group, Loader, Modal, ScrollArea, Select, Stack, Tabs, Text, TextInput, UnstyledButton } from '@mantine/core';
import { errorText, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useEffect, useMemo, useState } from 'react';
import { useServices } from '../../../../../session/services';
import { domainLabels, stanceLabels, stanceOrder } from './codes';

export interface NewDocumentChoice {
  form: string;
  stance: string;
  templateId?: string;
  title: string;
}

interface NewDocumentDialogProps {
  opened: boolean;
  /** The matter's case type and our role, to preset the stance and pick the related templates. */
  caseType: string;
  role: string;
  causeCode: string | null;
  creating: boolean;
  error: string | null;
  onCreate: (choice: NewDocumentChoice) => void;
  onClose: () => void;
}

type TabKey = 'forms' | 'related' | 'all' | 'firm';

const relatedDomains = (caseType: string) =>
  caseType === 'criminal' ? ['criminal', 'criminal-private-prosecution'] : ['civil', 'civil-commercial', 'contract', 'ip-civil', 'enforcement', 'procedural'];

const contains = (text: unknown, search: string) => typeof text === 'string' && text.toLowerCase().includes(search.toLowerCase());

/** "新建文书": a document kind or a template of the library, then the document is created and drafted. */
export function NewDocumentDialog({ opened, caseType, role, causeCode, creating, error, onCreate, onClose }: NewDocumentDialogProps) {
  const { api } = useServices();
  const [search, setSearch] = useState('');
  const [stance, setStance] = useState<string>(role === 'defendant' ? 'respondent' : 'claimant');
  const [tab, setTab] = useState<TabKey>('forms');
  const [forms, setForms] = useState<JsonRecord[] | null>(null);
  const [templates, setTemplates] = useState<JsonRecord[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [picked, setPicked] = useState<string | null>(null);

  useEffect(() => {
    if (!opened) return;
    setPicked(null);
    setLoadError(null);
    api.main.documentTemplates
      .forms<JsonRecord[]>()
      .then(setForms)
      .catch((err: unknown) => {
        setForms([]);
        setLoadError(errorText(err, '文书类型加载失败'));
      });
    const readTwoPages = async () => {
      const first = await api.main.documentTemplates.list<Page<JsonRecord>>({ current: 1, pageSize: 100 });
      const records = [...first.records];
      if (first.total > 100) records.push(...(await api.main.documentTemplates.list<Page<JsonRecord>>({ current: 2, pageSize: 100 })).records);
      return records;
    };
    readTwoPages()
      .then(setTemplates)
      .catch((err: unknown) => {
        setTemplates([]);
        setLoadError(errorText(err, '模板库加载失败'));
      });
  }, [api, opened]);

  const shownForms = useMemo(
    () => (forms ?? []).filter((f) => (stance === '' || (f.stances as string[]).includes(stance)) && contains(f.label, search)),
    [forms, search, stance],
  );
  const shownTemplates = useMemo(() => {
    let list = templates ?? [];
    if (tab === 'related') list = list.filter((t) => relatedDomains(caseType).includes(String(t.domain)));
    if (tab === 'firm') list = list.filter((t) => t.source === 'tenant');
    if (stance) list = list.filter((t) => t.stance === stance);
    if (search) {
      list = list.filter((t) => {
        const title = (t.title ?? {}) as JsonRecord;
        return contains(t.formLabel, search) || contains(title.main, search) || contains(title.sub, search);
      });
    }
    return list;
  }, [caseType, search, stance, tab, templates]);

  const pickForm = (form: JsonRecord) => {
    const offered = form.stances as string[];
    const chosen = stance && offered.includes(stance) ? stance : (offered[0] ?? 'claimant');
    setPicked('form:' + String(form.form));
    void api.main.documentTemplates
      .resolve<JsonRecord>({ form: String(form.form), stance: chosen, ...(causeCode ? { causeCode } : {}), ...(caseType ? { caseType } : {}) })
      .then((t) => String(t.templateId))
      .catch(() => undefined)
      .then((templateId) => onCreate({ form: String(form.form), stance: chosen, ...(templateId ? { templateId } : {}), title: String(form.label) }));
  };
  const pickTemplate = (t: JsonRecord) => {
    setPicked('template:' + String(t.templateId));
    onCreate({ form: String(t.form), stance: String(t.stance), templateId: String(t.templateId), title: String(((t.title ?? {}) as JsonRecord).main ?? t.formLabel) });
  };

  const row = (key: string, main: string, sub: string | null, line: string, onPick: () => void) => (
    <UnstyledButton key={key} className="doc-library-row" p="xs" disabled={creating} onClick={onPick} aria-label={main}>
      <Group justify="space-between" wrap="nowrap">
        <Stack gap={0}>
          <Text size="sm" fw={500}>
            {main}
            {sub && (
              <Text span size="xs" c="dimmed" ml={4}>
                {sub}
              </Text>
            )}
          </Text>
          <Text size="xs" c="dimmed">
            {line}
          </Text>
        </Stack>
        {creating && picked === key && <Loader size="xs" />}
      </Group>
    </UnstyledButton>
  );

  const list =
    tab === 'forms' ? (
      forms === null ? (
        <Text c="dimmed">加载文书类型…</Text>
      ) : shownForms.length === 0 ? (
        <Text c="dimmed">没有匹配的文书类型</Text>
      ) : (
        shownForms.map((f) =>
          row('form:' + String(f.form), String(f.label), null, (f.stances as string[]).map((s) => stanceLabels[s] ?? s).join(' / ') + ' · 按本案案由自动匹配模板', () => pickForm(f)),
        )
      )
    ) : templates === null ? (
      <Text c="dimmed">加载模板库…</Text>
    ) : shownTemplates.length === 0 ? (
      <Text c="dimmed">{tab === 'firm' ? '本所还没有派生模板' : '没有匹配的模板'}</Text>
    ) : (
      shownTemplates.map((t) => {
        const title = (t.title ?? {}) as JsonRecord;
        let line = (domainLabels[String(t.domain)] ?? String(t.domain)) + ' · ' + (stanceLabels[String(t.stance)] ?? '');
        if (t.causeScope === 'specific') line += ' · 按案由';
        if (t.source === 'tenant') line += ' · ' + (t.name ? '本所模板「' + String(t.name) + '」' : '本所模板');
        return row('template:' + String(t.templateId), String(title.main ?? t.formLabel), typeof title.sub === 'string' ? title.sub : null, line, () => pickTemplate(t));
      })
    );

  return (
    <Modal opened={opened} onClose={() => !creating && onClose()} title="新建文书" size="lg" centered closeButtonProps={{ 'aria-label': '关闭' }}>
      <Stack gap="sm">
        <Group grow>
          <TextInput label="搜索模板" placeholder="搜索文书名称" value={search} onChange={(e) => setSearch(e.currentTarget.value)} />
          <Select
            label="立场"
            data={[{ value: '', label: '全部立场' }, ...stanceOrder.map((s) => ({ value: s, label: stanceLabels[s] ?? s }))]}
            value={stance}
            onChange={(v) => setStance(v ?? '')}
            allowDeselect={false}
          />
        </Group>
        <Tabs value={tab} onChange={(v) => setTab((v as TabKey) ?? 'forms')}>
          <Tabs.List>
            <Tabs.Tab value="forms">按文书类型</Tabs.Tab>
            <Tabs.Tab value="related">本案相关</Tabs.Tab>
            <Tabs.Tab value="all">全部领域</Tabs.Tab>
            <Tabs.Tab value="firm">本所模板</Tabs.Tab>
          </Tabs.List>
        </Tabs>
        {(loadError || error) && (
          <Text c="red" size="sm" role="alert">
            {error ?? loadError}
          </Text>
        )}
        <ScrollArea.Autosize mah={420}>
          <Stack gap={2}>{list}</Stack>
        </ScrollArea.Autosize>
      </Stack>
    </Modal>
  );
}

