import { ApiError, type Api, type JsonRecord } from '@tavio/norvel-api';
import { httpFetch } from '../../../../../host';
import { FORMAT_REJECTED, formatMap, INITIAL_FORMATS, uploadType } from './materialModel';

// Uploads to the object store the service names: ask for a credential, post the form, confirm.

let formats: Readonly<Record<string, string>> = INITIAL_FORMATS;
let formatsLoad: Promise<void> | null = null;

/** Reads the accepted formats once per run; a failure is forgotten so the next upload retries. */
export function loadFormats(api: Api): Promise<void> {
  formatsLoad ??= api.main.files.formats().then(
    (answer) => {
      formats = formatMap(answer);
    },
    () => {
      formatsLoad = null;
    },
  );
  return formatsLoad;
}

export function acceptedFormats(): Readonly<Record<string, string>> {
  return formats;
}

export const BROWSER_CORS_ERROR = '文件上传失败：浏览器读不到对象存储的响应（bucket 未配 CORS）。请在桌面壳里上传。';

export type UploadPhase = 'credential' | 'upload' | 'confirm';

/** Uploads a file and yields its confirmed record; `onPhase` reports the steps for a progress bar. */
export async function uploadFile(
  api: Api,
  desktop: boolean,
  blob: Blob,
  filename: string,
  onPhase?: (phase: UploadPhase) => void,
): Promise<JsonRecord> {
  await loadFormats(api);
  const contentType = uploadType(filename, blob.size, formats);
  if (!contentType) throw new Error(FORMAT_REJECTED);
  onPhase?.('credential');
  const credential = await api.main.files.uploadCredential({ filename, contentType, size: blob.size });
  const form = new FormData();
  for (const [name, value] of Object.entries(credential.upload.fields)) form.append(name, value);
  form.append('file', new Blob([blob], { type: contentType }), filename);
  onPhase?.('upload');
  let browserFailure = false;
  try {
    const answer = await httpFetch(credential.upload.host, { method: 'POST', body: form });
    if (answer.status < 200 || answer.status > 299) {
      const body = await answer.text().catch(() => '');
      const message = /<Message>([^<]*)<\/Message>/.exec(body)?.[1];
      throw new ApiError({
        message: `文件上传失败（OSS ${answer.status}${message ? `：${message}` : ''}）`,
        status: answer.status,
        code: `HTTP_${answer.status}`,
      });
    }
  } catch (error) {
    if (error instanceof ApiError) throw error;
    if (desktop) throw new Error(`文件上传失败：${error instanceof Error ? error.message : String(error)}`);
    browserFailure = true;
  }
  onPhase?.('confirm');
  try {
    return await api.main.files.confirm(credential.file.id);
  } catch (error) {
    // A browser that could not read the store's answer may still have delivered the file.
    if (browserFailure) throw new Error(BROWSER_CORS_ERROR);
    throw error;
  }
}

/** Waits for the text of a file: asks for recognition unless done, then polls every 2 s up to 180 s. */
export async function recognizeText(api: Api, fileId: string, signal?: AbortSignal): Promise<JsonRecord> {
  const deadline = Date.now() + 180_000;
  let record = await api.main.files.get(fileId);
  if (record.ocrStatus !== 'completed') record = await api.main.files.ocr(fileId);
  for (;;) {
    if (signal?.aborted) throw new Error('已取消识别');
    if (record.ocrStatus === 'completed') return record;
    if (record.ocrStatus === 'failed') {
      throw new Error(typeof record.ocrError === 'string' && record.ocrError !== '' ? record.ocrError : '文字识别失败，可重试');
    }
    if (Date.now() >= deadline) throw new Error('识别超时，请稍后重试');
    await new Promise((resolve) => setTimeout(resolve, 2000));
    record = await api.main.files.get(fileId);
  }
}
