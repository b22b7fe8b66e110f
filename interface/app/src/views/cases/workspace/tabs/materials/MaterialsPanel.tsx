import { ActionIcon, Alert, Badge, Button, Group, Menu, Stack, Table, Text, Tooltip, UnstyledButton } from '@mantine/core';
import { IconDots, IconFileText } from '@tabler/icons-react';
import { errorText } from '@tavio/norvel-api';
import { useRef, useState } from 'react';
import { ExportMenuItems, ExportProgress } from '../../../../../frame/export-menu';
import { httpFetch, type LocalFileManifestItem } from '../../../../../host';
import { useServices } from '../../../../../session/services';
import { ConfirmDialog } from '../../../../../ui/dialogs/ConfirmDialog';
import { toast } from '../../../../../ui/toasts/toasts';
import { useCaseWorkspace } from '../../workspaceState';
import { DossierDialog } from './DossierDialog';
import { MaterialDrawer } from './MaterialDrawer';
import { MoveDialog, RenameDialog } from './MaterialDialogs';
import {
  analysisErrorText, analysisLabels, fileListMarkdown, FORMAT_REJECTED, indexLabels, isFinal, mergeRows, pendingLocalFiles, uploadType,
  type Material, type MaterialRow,
} from './materialModel';
import { acceptedFormats } from './upload';
import { useMaterials } from './useMaterials';

const placeColor = { 本机: 'gray', 云端: 'brand', '本机 + 云端': 'teal' } as const;

/** "材料": the case folder's files and the matter's cloud materials in one list. */
export function MaterialsPanel() {
  const { api, local } = useServices();
  const desktop = local.kind === 'desktop';
  const workspace = useCaseWorkspace();
  const { matterId, item } = workspace;
  const m = useMaterials(matterId, item.sourcePath);
  const [busy, setBusy] = useState<string | null>(null);
  const [progress, setProgress] = useState<string | null>(null);
  const [removing, setRemoving] = useState<Material | null>(null);
  const [renaming, setRenaming] = useState<{ material: Material; field: 'title' | 'category' } | null>(null);
  const [moving, setMoving] = useState<{ material: Material; mode: 'copy' | 'move' } | null>(null);
  const [detail, setDetail] = useState<MaterialRow | null>(null);
  const [dossier, setDossier] = useState(false);
  const picker = useRef<HTMLInputElement>(null);

  const rows = mergeRows(m.files, m.materials ?? [], m.links, Date.now() / 1000);
  const pending = pendingLocalFiles(m.files, m.materials ?? [], m.links);
  const cloudCount = (m.materials ?? []).length;

  const act = async (key: string, action: () => Promise<void>, fallback: string) => {
    setBusy(key);
    m.setError(null);
    try {
      await action();
    } catch (err) {
      m.setError(errorText(err, fallback));
    } finally {
      setBusy(null);
    }
  };

  const uploadOne = (file: LocalFileManifestItem) =>
    act(`upload:${file.relativePath}`, async () => {
      const result = await m.uploadLocal(file);
      if (result === 'attached') toast.info('已在案件中');
      else toast.success('已归入案件，正在识别');
      await m.reloadMaterials();
    }, '上传失败');

  const uploadAll = () =>
    act('upload-all', async () => {
      let ok = 0;
      let failed = 0;
      for (const [k, file] of pending.entries()) {
        setProgress(`上传中 ${k}/${pending.length}`);
        try {
          await m.uploadLocal(file);
          ok += 1;
        } catch (err) {
          failed += 1;
          m.setError(errorText(err, '上传失败'));
        }
      }
      setProgress(null);
      await m.reloadMaterials();
      if (failed === 0) toast.success(`已归入 ${ok} 份材料，正在识别`);
      else toast.warn(`已归入 ${ok} 份，${failed} 份失败——失败原因见页面顶部`);
    }, '上传失败');

  const uploadPicked = (picked: File[]) =>
    act('upload-picked', async () => {
      let ok = 0;
      let lastError: unknown = null;
      for (const [k, file] of picked.entries()) {
        setProgress(`上传中 ${k + 1}/${picked.length}`);
        try {
          const result = await m.attach(file, file.name);
          if (result !== 'attached') ok += 1;
        } catch (err) {
          lastError = err;
        }
      }
      setProgress(null);
      await m.reloadMaterials();
      const failed = picked.length - ok;
      if (lastError && failed > 0) {
        const last = errorText(lastError, '上传失败');
        throw new Error(ok > 0 ? `${ok} 份已上传，${failed} 份失败：${last}` : last);
      }
      toast.success(ok > 1 ? `已归入 ${ok} 份材料` : '已归入案件，正在识别');
    }, '上传失败');

  const download = (material: Material) =>
    act(`download:${material.id}`, async () => {
      const { url } = await api.main.files.downloadUrl(material.fileId);
      const answer = await httpFetch(url);
      if (!answer.ok) throw new Error(`下载失败（${answer.status}）`);
      const saved = await local.saveCaseFile(item.sourcePath, material.filename, await answer.blob());
      toast.success(`已保存到 ${saved}`);
      await m.reloadFolder();
    }, '下载失败');

  const reanalyse = (material: Material) =>
    act(`analyse:${material.id}`, async () => {
      await api.main.materials.analyze(material.id, { force: true });
      await m.reloadMaterials();
    }, '重新解析失败');

  const togglePin = (material: Material) =>
    act(`pin:${material.id}`, async () => {
      await api.main.materials.patch(material.id, { version: material.version, pinned: !material.pinned });
      await m.reloadMaterials();
    }, '置顶失败');

  const remove = async () => {
    if (!removing) return;
    const material = removing;
    await act(`remove:${material.id}`, async () => {
      await api.main.materials.remove(material.id);
      m.forgetLinks(material.fileId);
      toast.success(`已从案件移除「${material.title || material.filename}」`);
      setRemoving(null);
      await m.reloadMaterials();
    }, '移除失败');
  };

  const formats = acceptedFormats();
  const running = busy !== null;

  if (m.materials === null) return <Text c="dimmed">正在加载材料…</Text>;

  const uploadButton = (
    <>
      <input
        ref={picker}
        type="file"
        multiple
        accept=".pdf,.jpg,.jpeg,.png"
        hidden
        data-testid="material-file-input"
        onChange={(event) => {
          const picked = Array.from(event.currentTarget.files ?? []);
          event.currentTarget.value = '';
          if (picked.length > 0) void uploadPicked(picked);
        }}
      />
      <Button onClick={() => picker.current?.click()} disabled={running} loading={busy === 'upload-picked'}>
        上传文件
      </Button>
    </>
  );

  return (
    <Stack gap="sm">
      {m.folderError && (
        <Alert color="red" variant="light">
          读取源文件夹失败：{m.folderError}{' '}
          <Button size="compact-xs" variant="subtle" onClick={() => void m.reloadFolder()}>重试</Button>
        </Alert>
      )}
      {m.error && <Alert color="red" variant="light" role="alert">{m.error}</Alert>}
      {progress && <Text size="sm" c="dimmed">{progress}</Text>}
      {rows.length === 0 ? (
        <Stack gap="xs" align="flex-start">
          <Text fw={600}>还没有材料</Text>
          <Text size="sm" c="dimmed">
            {item.sourcePath ? '源文件夹为空，或文件已被移动。' : '关联本机的案卷文件夹可以在这里浏览、打开、在访达中定位，文件只留在本机；'}
            上传的文件会归入案件并自动识别，App 与小程序同样能看到。
          </Text>
          <Group>
            {uploadButton}
            {!item.sourcePath && <Button variant="default" onClick={() => void workspace.linkFolder()}>关联本地文件夹</Button>}
          </Group>
        </Stack>
      ) : (
        <>
          <Group justify="space-between">
            <Text fw={600}>材料 · {rows.length}</Text>
            <Group gap="xs">
              {item.sourcePath ? (
                <>
                  <Button variant="default" onClick={() => void m.reloadFolder()}>刷新</Button>
                  <Menu position="bottom-end" withinPortal>
                    <Menu.Target>
                      <Button variant="default" disabled={m.files.length === 0}>导出文件清单</Button>
                    </Menu.Target>
                    <Menu.Dropdown>
                      <Menu.Label>保存到案卷文件夹</Menu.Label>
                      <ExportMenuItems
                        title={`${item.name || '案件'} · 案卷文件清单`}
                        targetDir={item.sourcePath}
                        getMarkdown={() => fileListMarkdown(m.files, new Date())}
                      />
                    </Menu.Dropdown>
                  </Menu>
                </>
              ) : (
                <Button variant="default" onClick={() => void workspace.linkFolder()}>关联本地文件夹</Button>
              )}
              <Tooltip label="生成带封面、目录、页码与书签的卷宗 PDF">
                <Button variant="default" disabled={cloudCount === 0} onClick={() => setDossier(true)}>一键归档</Button>
              </Tooltip>
              {pending.length > 0 && (
                <Tooltip label="把案卷文件夹里还没上云的文件全部归入案件">
                  <Button variant="default" disabled={running} onClick={() => void uploadAll()}>
                    {busy === 'upload-all' && progress ? progress : `全部上传（${pending.length}）`}
                  </Button>
                </Tooltip>
              )}
              {uploadButton}
            </Group>
          </Group>
          <ExportProgress />
          <Table verticalSpacing="xs" highlightOnHover>
            <Table.Tbody>
              {rows.map((row) => {
                const cloud = row.cloud;
                const localBlocked = row.local && !cloud ? uploadType(row.local.name, Number(row.local.sizeBytes), formats) === null : false;
                return (
                  <Table.Tr key={row.key} data-testid="material-row">
                    <Table.Td style={{ cursor: 'pointer' }} onClick={() => setDetail(row)}>
                      <Group gap="xs" wrap="nowrap">
                        <IconFileText size={16} />
                        <Stack gap={0}>
                          {row.local ? (
                            <Tooltip label="用默认应用打开" openDelay={300}>
                              <UnstyledButton
                                onClick={(event) => {
                                  event.stopPropagation();
                                  void workspace.openFile(row.local!.relativePath);
                                }}
                              >
                                <Text size="sm" fw={500}>{row.name}</Text>
                              </UnstyledButton>
                            </Tooltip>
                          ) : (
                            <Text size="sm" fw={500}>{row.name}</Text>
                          )}
                          <Text size="xs" c="dimmed" lineClamp={1}>
                            {row.local ? row.local.relativePath : cloud?.analysisStatus === 'completed' && cloud.summary ? cloud.summary : cloud?.filename}
                          </Text>
                          {cloud?.analysisStatus === 'failed' && (
                            <Text size="xs" c="red">解析失败：{analysisErrorText(cloud.analysisError)}</Text>
                          )}
                        </Stack>
                      </Group>
                    </Table.Td>
                    <Table.Td>
                      <Group gap={4}>
                        {cloud?.pinned && <Badge variant="light" color="orange">置顶</Badge>}
                        <Badge variant="light" color="gray" data-testid="material-category">{row.category}</Badge>
                        {cloud && (
                          <Tooltip label={cloud.analysisError ?? ''} disabled={cloud.analysisStatus !== 'failed'}>
                            <Badge variant="light" color={cloud.analysisStatus === 'failed' ? 'red' : 'brand'} data-testid="material-status">
                              {analysisLabels[cloud.analysisStatus]}
                            </Badge>
                          </Tooltip>
                        )}
                        {cloud?.analysisStatus === 'completed' && m.indexStatus[cloud.id] && (
                          <Badge variant="light" color={{ ready: 'teal', failed: 'red' }[m.indexStatus[cloud.id]!] ?? 'gray'}>
                            {indexLabels[m.indexStatus[cloud.id]!] ?? ''}
                          </Badge>
                        )}
                        <Badge variant="outline" color={placeColor[row.place]}>{row.place}</Badge>
                      </Group>
                    </Table.Td>
                    <Table.Td><Text size="xs" c="dimmed">{row.size} · {row.time}</Text></Table.Td>
                    <Table.Td>
                      <Group gap={4} justify="flex-end" wrap="nowrap">
                        {row.local && !cloud && (
                          <Tooltip label={localBlocked ? FORMAT_REJECTED : '上传并归入案件，其他端也能看到'}>
                            <Button size="compact-xs" variant="light" disabled={localBlocked || running} onClick={() => void uploadOne(row.local!)}>
                              {busy === `upload:${row.local.relativePath}` ? '上传中…' : '上传'}
                            </Button>
                          </Tooltip>
                        )}
                        {row.local && (
                          <Button size="compact-xs" variant="subtle" onClick={() => void workspace.revealFile(row.local!.relativePath)}>在访达中显示</Button>
                        )}
                        {cloud && !row.local && (
                          <Tooltip label={desktop ? '下载到本机（有案卷文件夹就存进去，否则存到下载目录）' : '浏览器模式不能写本机文件'}>
                            <Button size="compact-xs" variant="subtle" disabled={!desktop || running} onClick={() => void download(cloud)}>
                              {busy === `download:${cloud.id}` ? '下载中…' : '下载'}
                            </Button>
                          </Tooltip>
                        )}
                        {cloud?.analysisStatus === 'failed' && (
                          <Button size="compact-xs" variant="subtle" disabled={running} onClick={() => void reanalyse(cloud)}>重新解析</Button>
                        )}
                        {cloud && (
                          <Menu position="bottom-end" withinPortal>
                            <Menu.Target>
                              <ActionIcon variant="subtle" aria-label="更多操作"><IconDots size={16} /></ActionIcon>
                            </Menu.Target>
                            <Menu.Dropdown>
                              <Menu.Item disabled={!isFinal(cloud.analysisStatus)} onClick={() => void reanalyse(cloud)}>
                                {isFinal(cloud.analysisStatus) ? '重新解析' : '解析进行中'}
                              </Menu.Item>
                              <Menu.Item onClick={() => setRenaming({ material: cloud, field: 'title' })}>重命名…</Menu.Item>
                              <Menu.Item onClick={() => setRenaming({ material: cloud, field: 'category' })}>改分类…</Menu.Item>
                              <Menu.Item onClick={() => void togglePin(cloud)}>{cloud.pinned ? '取消置顶' : '置顶'}</Menu.Item>
                              <Menu.Item onClick={() => setMoving({ material: cloud, mode: 'copy' })}>复制到其他案件 / 工作区…</Menu.Item>
                              <Menu.Item onClick={() => setMoving({ material: cloud, mode: 'move' })}>移动到其他案件 / 工作区…</Menu.Item>
                            </Menu.Dropdown>
                          </Menu>
                        )}
                        {cloud && (
                          <Tooltip label="从案件移除，其他端也看不到">
                            <Button size="compact-xs" variant="subtle" color="red" onClick={() => setRemoving(cloud)}>从案件移除</Button>
                          </Tooltip>
                        )}
                      </Group>
                    </Table.Td>
                  </Table.Tr>
                );
              })}
            </Table.Tbody>
          </Table>
        </>
      )}
      <ConfirmDialog
        opened={removing !== null}
        title={`从案件移除「${removing?.title || '材料'}」？`}
        text="移除后 App 与小程序也看不到这份材料；本机文件夹里的文件不受影响。"
        confirmLabel="移除"
        busyLabel="移除中…"
        busy={busy !== null && busy.startsWith('remove:')}
        onConfirm={() => void remove()}
        onClose={() => setRemoving(null)}
      />
      {renaming && (
        <RenameDialog
          material={renaming.material}
          field={renaming.field}
          onClose={() => setRenaming(null)}
          onSaved={() => {
            setRenaming(null);
            void m.reloadMaterials();
          }}
          onFailed={() => void m.reloadMaterials()}
        />
      )}
      {moving && (
        <MoveDialog
          material={moving.material}
          mode={moving.mode}
          matterId={matterId}
          onClose={() => setMoving(null)}
          onDone={() => {
            setMoving(null);
            void m.reloadMaterials();
          }}
        />
      )}
      <MaterialDrawer row={detail} onClose={() => setDetail(null)} onDownload={(material) => void download(material)} />
      {dossier && <DossierDialog materials={m.materials} onClose={() => setDossier(false)} />}
    </Stack>
  );
}

