import { Button, Checkbox, Group, Modal, Stack, Text, Textarea } from '@mantine/core';
import { errorText, type JsonRecord } from '@tavio/norvel-api';
import { useEffect, useState } from 'react';
import { labelOf, caseTypeLabels, roleListLabels } from '../../../../../frame/cases/codes';
import { text } from '../../../../../frame/cases/snapshot';
import { httpFetch } from '../../../../../host';
import { readKey } from '../../../../../host/storage';
import { useServices } from '../../../../../session/services';
import { fetchExportFont } from '../../../../../frame/export-menu/exportFont';
import { toast } from '../../../../../ui/toasts/toasts';
import { useCaseWorkspace } from '../../workspaceState';
import { partyRoleLabels, sideLabels } from '../parties/partyCodes';
import { dossierDocument, dossierFileName, inclusionOf } from './dossierSources';
import type { Material } from './materialModel';

/** "一键归档": the dossier PDF of the chosen cloud materials, saved through the host. */
export function DossierDialog({ materials, onClose }: { materials: Material[]; onClose: () => void }) {
  const { api, local } = useServices();
  const workspace = useCaseWorkspace();
  const [summary, setSummary] = useState<string | null>(null);
  const [selected, setSelected] = useState(() => new Set(materials.map((m) => m.id)));
  const [progress, setProgress] = useState<string | null>(null);

  useEffect(() => {
    let alive = true;
    api.main.overview
      .markdown(workspace.matterId)
      .then((answer) => alive && setSummary(typeof answer.markdown === 'string' ? answer.markdown : ''))
      .catch(() => alive && setSummary(''));
    return () => {
      alive = false;
    };
  }, [api, workspace.matterId]);

  const build = async () => {
    if (!workspace.detail) {
      toast.error('案件详情还没加载完成，稍后再归档');
      return;
    }
    setProgress('准备中…');
    try {
      const matter = workspace.matter;
      const parties = await api.main
        .container({ type: 'matter', id: workspace.matterId })
        .parties.list<JsonRecord[]>()
        .catch((): JsonRecord[] => []);
      const exporter = await import('@tavio/doc-export');
      const reasons = { unmergeable: exporter.DOSSIER_UNMERGEABLE_REASON, unreadable: exporter.DOSSIER_UNREADABLE_REASON };
      const chosen = materials.filter((m) => selected.has(m.id));
      const documents = [];
      for (const [k, material] of chosen.entries()) {
        setProgress(`下载原件 ${k + 1} / ${chosen.length}`);
        documents.push(await dossierDocument(material, async (m) => {
          const { url } = await api.main.files.downloadUrl(m.fileId);
          const answer = await httpFetch(url);
          if (!answer.ok) throw new Error(`下载失败（${answer.status}）`);
          return new Uint8Array(await answer.arrayBuffer());
        }, reasons));
      }
      setProgress('排版中…');
      const style = exporter.readDocStyle({ getItem: readKey, setItem: () => undefined });
      const font = await exporter.loadExportFont(fetchExportFont);
      const bytes = await exporter.buildDossier({
        title: text(matter.title),
        caseNo: text(matter.caseNo),
        court: text(matter.court),
        cause: text(matter.causeName) || text(workspace.cause?.name),
        caseType: labelOf(caseTypeLabels, matter.caseType),
        role: labelOf(roleListLabels, matter.role),
        parties: (Array.isArray(parties) ? parties : []).map((p) => ({
          name: text(p.name),
          side: labelOf(sideLabels, p.side) || text(p.side),
          role: labelOf(partyRoleLabels, p.role) || text(p.role),
        })),
        summaryMarkdown: summary ?? '',
        documents,
      }, font, style);
      const name = dossierFileName(typeof matter.title === 'string' ? matter.title : null);
      const saved = await local.saveCaseFile(workspace.item.sourcePath, name, new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/pdf' }));
      toast.success(`已保存「${name}」`, {
        label: '在文件夹中显示',
        handler: () => void local.openCasePath(saved, { reveal: true }).catch(() => undefined),
      });
      onClose();
    } catch (err) {
      toast.error(errorText(err, '生成卷宗失败'));
    } finally {
      setProgress(null);
    }
  };

  const running = progress !== null;
  return (
    <Modal opened onClose={() => !running && onClose()} title="一键归档" size="lg" centered closeOnEscape={!running} withCloseButton={!running}>
      <Stack>
        <Text size="sm" c="dimmed">
          生成带封面、案卷材料登记表、卷内目录、办案小结与连续页码、书签的卷宗 PDF。PDF 原件直接合并，图片整页放入，其它格式以占位页代替。
        </Text>
        <Textarea
          label="办案小结"
          autosize
          minRows={3}
          maxRows={10}
          value={summary ?? ''}
          placeholder={summary === null ? '读取案情概览…' : '结案情况、办案要点、经验教训…支持 Markdown 标题与列表，留空则不出这一节'}
          onChange={(e) => setSummary(e.currentTarget.value)}
        />
        <Text size="sm" fw={600}>材料 · 已选 {selected.size} / {materials.length}</Text>
        {materials.length === 0 && <Text size="sm">这个案件还没有归入云端的材料</Text>}
        {materials.map((m) => (
          <Checkbox
            key={m.id}
            checked={selected.has(m.id)}
            onChange={(e) => {
              const next = new Set(selected);
              if (e.currentTarget.checked) next.add(m.id);
              else next.delete(m.id);
              setSelected(next);
            }}
            label={`${m.title || m.filename}`}
            description={`${m.category} · ${inclusionOf(m.contentType)}`}
          />
        ))}
        <Group justify="flex-end">
          <Button variant="default" onClick={onClose} disabled={running}>取消</Button>
          <Button onClick={() => void build()} disabled={selected.size === 0 || running}>{progress ?? '生成卷宗 PDF'}</Button>
        </Group>
      </Stack>
    </Modal>
  );
}
