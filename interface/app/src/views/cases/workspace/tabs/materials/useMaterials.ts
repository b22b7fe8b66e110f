import { errorText, type JsonRecord, type Page } from '@tavio/norvel-api';
import { useCallback, useEffect, useRef, useState } from 'react';
import type { LocalFileManifestItem } from '../../../../../host';
import { readKey, writeKey } from '../../../../../host/storage';
import { useServices } from '../../../../../session/services';
import { caseFolderFiles, isFinal, linkKey, readLinks, toMaterial, type Material } from './materialModel';
import { uploadFile } from './upload';

// The materials of one matter and the case folder's files, with the actions that change them.

const FOLLOW_INTERVAL_MS = 3000;
const FOLLOW_LIMIT_MS = 180_000;

export function useMaterials(matterId: string, sourcePath: string | null) {
  const { api, local } = useServices();
  const [materials, setMaterials] = useState<Material[] | null>(null);
  const [files, setFiles] = useState<LocalFileManifestItem[]>([]);
  const [folderError, setFolderError] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [links, setLinks] = useState<Record<string, string>>(() => readLinks(readKey(linkKey(matterId))));
  const [indexStatus, setIndexStatus] = useState<Record<string, string>>({});
  const followed = useRef(new Set<string>());
  const alive = useRef(true);
  const load = useRef(0);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const saveLinks = useCallback(
    (next: Record<string, string>) => {
      setLinks(next);
      writeKey(linkKey(matterId), JSON.stringify(next));
    },
    [matterId],
  );

  const follow = useCallback(
    async (material: Material) => {
      if (followed.current.has(material.id)) return;
      followed.current.add(material.id);
      const until = Date.now() + FOLLOW_LIMIT_MS;
      try {
        while (alive.current && Date.now() < until) {
          await new Promise((resolve) => setTimeout(resolve, FOLLOW_INTERVAL_MS));
          const fresh = toMaterial(await api.main.materials.get<JsonRecord>(material.id));
          if (!alive.current) return;
          setMaterials((list) => list?.map((m) => (m.id === fresh.id ? fresh : m)) ?? list);
          if (isFinal(fresh.analysisStatus)) return;
        }
      } catch {
        // following stops silently; the list keeps the last known state
      } finally {
        followed.current.delete(material.id);
      }
    },
    [api],
  );

  const reloadMaterials = useCallback(async () => {
    const number = ++load.current;
    try {
      const page = await api.main.materials.list<Page<JsonRecord>>({ containerType: 'matter', containerId: matterId, current: 1, pageSize: 100 });
      if (number !== load.current || !alive.current) return;
      const list = (page.records ?? []).map(toMaterial);
      setMaterials(list);
      setError(null);
      for (const m of list) if (!isFinal(m.analysisStatus)) void follow(m);
    } catch (err) {
      if (number !== load.current) return;
      setMaterials((list) => list ?? []);
      setError(errorText(err, '材料列表加载失败'));
    }
  }, [api, matterId, follow]);

  const reloadFolder = useCallback(async () => {
    if (!sourcePath) {
      setFiles([]);
      return;
    }
    try {
      setFiles(caseFolderFiles(await local.listCaseFiles(sourcePath)));
      setFolderError(null);
    } catch (err) {
      setFolderError(errorText(err, '读取源文件夹失败'));
    }
  }, [local, sourcePath]);

  useEffect(() => {
    void reloadMaterials();
    void reloadFolder();
  }, [reloadMaterials, reloadFolder]);

  // The retrieval index status of completed materials, fetched once each.
  useEffect(() => {
    for (const m of materials ?? []) {
      if (m.analysisStatus !== 'completed' || indexStatus[m.id] !== undefined) continue;
      setIndexStatus((s) => ({ ...s, [m.id]: '' }));
      api.ai
        .materialIndex<JsonRecord>(m.id)
        .then((answer) => {
          if (typeof answer.status === 'string') setIndexStatus((s) => ({ ...s, [m.id]: answer.status as string }));
        })
        .catch(() => undefined);
    }
  }, [api, materials, indexStatus]);

  /** Uploads a blob and attaches it; yields the material, or "attached" when it already was. */
  const attach = useCallback(
    async (blob: Blob, filename: string): Promise<Material | 'attached'> => {
      const file = await uploadFile(api, local.kind === 'desktop', blob, filename);
      try {
        return toMaterial(await api.main.materials.attach<JsonRecord>({ containerType: 'matter', containerId: matterId, fileId: String(file.id) }));
      } catch (err) {
        if (err instanceof Error && 'code' in err && (err as { code: string }).code === 'MATERIAL_ALREADY_ATTACHED') return 'attached';
        throw err;
      }
    },
    [api, local, matterId],
  );

  const uploadLocal = useCallback(
    async (file: LocalFileManifestItem): Promise<Material | 'attached'> => {
      if (!sourcePath) throw new Error('没有关联本地文件夹');
      const blob = await local.readCaseFile(`${sourcePath}/${file.relativePath}`);
      const result = await attach(blob, file.name);
      if (result !== 'attached') saveLinks({ ...links, [file.relativePath]: result.fileId });
      return result;
    },
    [attach, links, local, saveLinks, sourcePath],
  );

  const forgetLinks = useCallback(
    (fileId: string) => saveLinks(Object.fromEntries(Object.entries(links).filter(([, id]) => id !== fileId))),
    [links, saveLinks],
  );

  return {
    materials, files, links, folderError, error, setError, indexStatus,
    reloadMaterials, reloadFolder, attach, uploadLocal, forgetLinks,
  };
}
