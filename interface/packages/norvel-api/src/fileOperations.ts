import type { Send } from './send.ts';
import { containerPageQuery, type JsonRecord, type Page, type PageQuery } from './types.ts';

export interface UploadCredential {
  upload: { host: string; fields: Record<string, string> };
  file: { id: string; [member: string]: unknown };
}

export interface ContainerTarget {
  type: 'matter' | 'workspace';
  id: string;
}

/** Stored files and the materials that place them in a matter or workspace. */
export function fileOperations(send: Send) {
  return {
    files: {
      formats: <T = { formats: JsonRecord[] }>() => send<T>('main.files.formats'),
      uploadCredential: <T = UploadCredential>(file: { filename: string; contentType: string; size: number }) =>
        send<T>('main.files.uploadCredential', {}, { body: { filename: file.filename, contentType: file.contentType, size: file.size } }),
      confirm: <T = JsonRecord>(fileId: string) => send<T>('main.files.confirm', { fileId }),
      get: <T = JsonRecord>(fileId: string) => send<T>('main.files.get', { fileId }),
      ocr: <T = JsonRecord>(fileId: string) => send<T>('main.files.ocr', { fileId }),
      downloadUrl: <T = { url: string }>(fileId: string) => send<T>('main.files.downloadUrl', { fileId }),
    },
    materials: {
      list: <T = Page<JsonRecord>>(query: { containerType: string; containerId: string } & PageQuery) =>
        send<T>('main.materials.list', {}, { query: containerPageQuery(query) }),
      attach: <T = JsonRecord>(material: { containerType: string; containerId: string; fileId: string; title?: string }) => {
        const body: JsonRecord = { containerType: material.containerType, containerId: material.containerId, fileId: material.fileId };
        if (material.title !== undefined) body.title = material.title;
        return send<T>('main.materials.attach', {}, { body });
      },
      get: <T = { material: JsonRecord; overview: unknown }>(materialId: string) => send<T>('main.materials.get', { materialId }),
      patch: <T = JsonRecord>(materialId: string, changes: JsonRecord) =>
        send<T>('main.materials.patch', { materialId }, { body: changes }),
      remove: <T = unknown>(materialId: string) => send<T>('main.materials.remove', { materialId }),
      text: <T = JsonRecord>(materialId: string) => send<T>('main.materials.text', { materialId }),
      analyze: <T = JsonRecord>(materialId: string, options?: { force?: boolean }) =>
        send<T>('main.materials.analyze', { materialId }, { body: options?.force ? { force: true } : {} }),
      copy: <T = JsonRecord>(materialId: string, to: ContainerTarget) =>
        send<T>('main.materials.copy', { materialId }, { body: { to: { type: to.type, id: to.id } } }),
      move: <T = JsonRecord>(materialId: string, to: ContainerTarget) =>
        send<T>('main.materials.move', { materialId }, { body: { to: { type: to.type, id: to.id } } }),
    },
  };
}
