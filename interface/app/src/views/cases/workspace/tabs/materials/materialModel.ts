import type { JsonRecord } from '@tavio/norvel-api';
import type { LocalFileManifestItem } from '../../../../../host/localRecords';
import { sizeText } from '../../../../../ui/sizeText';

// The materials tab's model: cloud materials as the tab shows them, local files merged with
// them into rows, and the texts derived from names, sizes, times and analysis errors.

export type AnalysisStatus = 'awaiting_ocr' | 'processing' | 'completed' | 'failed';

export interface Material {
  id: string;
  fileId: string;
  title: string;
  pinned: boolean;
  updatedAt: string;
  version: number;
  filename: string;
  contentType: string;
  category: string;
  analysisStatus: AnalysisStatus;
  analysisError: string | null;
  summary: string | null;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function record(value: unknown): JsonRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as JsonRecord) : {};
}

const STATUSES: readonly AnalysisStatus[] = ['awaiting_ocr', 'processing', 'completed', 'failed'];

/** A material from the service's { material, analysis, file }. */
export function toMaterial(answer: JsonRecord): Material {
  const material = record(answer.material);
  const analysis = record(answer.analysis);
  const file = record(answer.file);
  const status = text(analysis.status);
  return {
    id: text(material.id),
    fileId: text(material.fileId),
    title: text(material.title),
    pinned: material.pinned === true,
    updatedAt: text(material.updatedAt),
    version: typeof material.version === 'number' ? material.version : 0,
    filename: text(file.filename) || text(material.title) || '未命名材料',
    contentType: text(file.contentType),
    category: text(material.categoryOverride) || text(material.category),
    analysisStatus: (STATUSES as readonly string[]).includes(status) ? (status as AnalysisStatus) : 'awaiting_ocr',
    analysisError: typeof analysis.error === 'string' ? analysis.error : null,
    summary: typeof analysis.summary === 'string' ? analysis.summary : null,
  };
}

export const analysisLabels: Record<AnalysisStatus, string> = {
  awaiting_ocr: '识别中',
  processing: '解析中',
  completed: '已解析',
  failed: '解析失败',
};

export function isFinal(status: AnalysisStatus): boolean {
  return status === 'completed' || status === 'failed';
}

export const indexLabels: Record<string, string> = { indexing: '索引建立中', ready: '可被问答检索', failed: '索引失败' };

export const CATEGORIES = [
  '借条', '欠条', '借款合同', '合同', '转账凭证', '银行流水', '收据发票', '聊天记录', '录音整理', '判决书', '裁定书',
  '调解书', '仲裁裁决', '起诉状', '答辩状', '律师函', '身份证', '营业执照', '户口本', '结婚证', '房产证', '车辆登记',
  '劳动合同', '工资单', '社保记录', '病历', '鉴定报告', '其他',
] as const;

const NAME_GROUPS: readonly [readonly string[], string][] = [
  [['判决', '裁定', '调解书', '决定书', '通知书', '传票'], '裁判与通知'],
  [['起诉状', '答辩状', '上诉状', '申请书', '意见书', '辩护词', '代理词', '起诉意见'], '诉讼文书'],
  [['笔录'], '笔录'],
  [['委托', '授权'], '委托手续'],
  [['证据', '清单', '目录'], '证据材料'],
  [['合同', '协议'], '合同文件'],
];

const EXTENSION_GROUPS: readonly [readonly string[], string][] = [
  [['doc', 'docx', 'pdf', 'txt', 'wps', 'md'], '文档'],
  [['xls', 'xlsx', 'csv', 'numbers'], '表格'],
  [['jpg', 'jpeg', 'png', 'heic', 'gif', 'bmp', 'webp', 'tiff'], '图片'],
  [['mp3', 'mp4', 'wav', 'mov', 'm4a', 'avi', 'mkv'], '音视频'],
  [['zip', 'rar', '7z', 'tar', 'gz'], '压缩包'],
];

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}

/** The category a file name suggests before any analysis. */
export function categoryFromName(name: string): string {
  for (const [words, group] of NAME_GROUPS) if (words.some((w) => name.includes(w))) return group;
  const extension = extensionOf(name);
  for (const [extensions, group] of EXTENSION_GROUPS) if (extensions.includes(extension)) return group;
  return '其他';
}

export { sizeText };

/** Age of a modification time in seconds since the epoch. */
export function ageText(modifiedAt: number | null, nowSeconds: number): string {
  if (modifiedAt === null) return '时间未知';
  const seconds = Math.max(0, nowSeconds - modifiedAt);
  if (seconds < 3600) return `${Math.max(1, Math.floor(seconds / 60))} 分钟前`;
  if (seconds < 86400) return `${Math.floor(seconds / 3600)} 小时前`;
  return `${Math.floor(seconds / 86400)} 天前`;
}

export function shortDate(iso: string): string {
  const match = /^\d{4}-(\d{2})-(\d{2})/.exec(iso);
  return match ? `${Number(match[1])}月${Number(match[2])}日` : '';
}

/** The sentence of an analysis error (English engine messages become Chinese). */
export function analysisErrorText(error: string | null): string {
  const message = error ?? '';
  if (message.trim() === '') return '解析失败';
  if (/[\u4e00-\u9fff]/.test(message)) return message;
  const lower = message.toLowerCase();
  const rules: [RegExp, string][] = [
    [/timeout|timed out/, '解析超时'],
    [/rate[ _-]?limit|too many/, '请求过于频繁，稍后再试'],
    [/unsupported|not supported|format|mime/, '文件格式不支持解析'],
    [/ocr/, '文字识别失败'],
    [/empty|no text|blank/, '没有识别出文字'],
    [/too large|size|limit/, '文件过大'],
    [/password|encrypted/, '文件已加密'],
    [/corrupt|invalid|parse/, '文件损坏或无法读取'],
  ];
  for (const [pattern, sentence] of rules) if (pattern.test(lower)) return sentence;
  return '解析失败';
}

// Upload formats: extension → content type.
export const MAX_UPLOAD_BYTES = 20_971_520;
export const FORMAT_REJECTED = '该格式服务端暂不支持识别，或文件超过 20MB';
export const INITIAL_FORMATS: Readonly<Record<string, string>> = {
  pdf: 'application/pdf', jpg: 'image/jpeg', jpeg: 'image/jpeg', png: 'image/png',
};

export function formatMap(answer: unknown): Record<string, string> {
  const map: Record<string, string> = {};
  const formats = record(answer).formats;
  if (!Array.isArray(formats)) return map;
  for (const entry of formats) {
    const format = record(entry);
    if (format.extraction === 'unsupported' || typeof format.contentType !== 'string') continue;
    for (const extension of Array.isArray(format.extensions) ? format.extensions : []) {
      if (typeof extension === 'string') map[extension.toLowerCase()] = format.contentType;
    }
  }
  return map;
}

/** The content type to upload a file as, or null when the format or size is refused. */
export function uploadType(name: string, size: number, formats: Readonly<Record<string, string>>): string | null {
  const type = formats[extensionOf(name)];
  return type && size > 0 && size <= MAX_UPLOAD_BYTES ? type : null;
}

// The local link map: relative path in the case folder → the cloud file id it became.
export const linkKey = (matterId: string) => `tavio.material-links.${matterId}`;

export function readLinks(raw: string | null): Record<string, string> {
  if (raw === null) return {};
  try {
    const parsed: unknown = JSON.parse(raw);
    if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return {};
    return Object.fromEntries(Object.entries(parsed).filter((entry): entry is [string, string] => typeof entry[1] === 'string'));
  } catch {
    return {};
  }
}

export type Place = '本机' | '云端' | '本机 + 云端';

export interface MaterialRow {
  key: string;
  name: string;
  place: Place;
  category: string;
  size: string;
  time: string;
  local: LocalFileManifestItem | null;
  cloud: Material | null;
}

/** Local files first (those linked to a pinned material before the rest), then cloud-only materials. */
export function mergeRows(
  files: readonly LocalFileManifestItem[],
  materials: readonly Material[],
  links: Readonly<Record<string, string>>,
  nowSeconds: number,
): MaterialRow[] {
  const byFile = new Map(materials.map((m) => [m.fileId, m]));
  const linked = new Set<string>();
  const local = files.map((file): MaterialRow => {
    const fileId = links[file.relativePath];
    const cloud = fileId ? byFile.get(fileId) ?? null : null;
    if (cloud) linked.add(cloud.id);
    return {
      key: `local:${file.relativePath}`,
      name: file.name,
      place: cloud ? '本机 + 云端' : '本机',
      category: cloud?.category || categoryFromName(file.name),
      size: sizeText(Number(file.sizeBytes)),
      time: ageText(file.modifiedAt, nowSeconds),
      local: file,
      cloud,
    };
  });
  const pinnedFirst = [...local.filter((r) => r.cloud?.pinned), ...local.filter((r) => !r.cloud?.pinned)];
  const cloudOnly = materials
    .filter((m) => !linked.has(m.id))
    .map((m): MaterialRow => ({
      key: `cloud:${m.id}`,
      name: m.title || m.filename,
      place: '云端',
      category: m.category || categoryFromName(m.filename),
      size: '—',
      time: `${shortDate(m.updatedAt)} 归档`,
      local: null,
      cloud: m,
    }));
  return [...pinnedFirst, ...cloudOnly];
}

/** Local files not yet in the cloud: no link, or a link to a file that is no longer a material. */
export function pendingLocalFiles(
  files: readonly LocalFileManifestItem[],
  materials: readonly Material[],
  links: Readonly<Record<string, string>>,
): LocalFileManifestItem[] {
  const fileIds = new Set(materials.map((m) => m.fileId));
  return files.filter((f) => {
    const id = links[f.relativePath];
    return !id || !fileIds.has(id);
  });
}

// The case folder as the tab shows it.

/** Office lock files ("~$合同.docx") and hidden or system files ("._合同.pdf") are not case files. */
export function isCaseFile(name: string): boolean {
  return !name.startsWith('~$') && !name.startsWith('.');
}

/** Folders before files at every level, then by name, as a file manager lists them. */
function folderFirst(a: LocalFileManifestItem, b: LocalFileManifestItem): number {
  const left = a.relativePath.split('/');
  const right = b.relativePath.split('/');
  for (let i = 0; i < Math.min(left.length, right.length); i += 1) {
    if (left[i] === right[i]) continue;
    const leftFolder = i < left.length - 1;
    const rightFolder = i < right.length - 1;
    if (leftFolder !== rightFolder) return leftFolder ? -1 : 1;
    return left[i]! < right[i]! ? -1 : 1;
  }
  return left.length - right.length;
}

/** The folder's listing without lock and system files, folders first. */
export function caseFolderFiles(files: readonly LocalFileManifestItem[]): LocalFileManifestItem[] {
  return files.filter((file) => isCaseFile(file.name)).sort(folderFirst);
}

function folderOf(relativePath: string): string {
  const cut = relativePath.lastIndexOf('/');
  return cut < 0 ? '' : relativePath.slice(0, cut);
}

function cellText(value: string): string {
  return value.replace(/[\\`*_[\]<>|~]/g, '\\$&').replace(/[\r\n]+/g, ' ');
}

/** The folder's file list as a Markdown table, for the Word and PDF export. */
export function fileListMarkdown(files: readonly LocalFileManifestItem[], exportedAt: Date): string {
  const day = (date: Date) => `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
  const lines = [
    `共 ${files.length} 份文件，清单生成于 ${day(exportedAt)}。`,
    '',
    '| 序号 | 文件 | 所在文件夹 | 大小 | 修改日期 |',
    '| --- | --- | --- | --- | --- |',
  ];
  files.forEach((file, index) => {
    const folder = cellText(folderOf(file.relativePath)) || '（根目录）';
    const modified = file.modifiedAt === null ? '—' : day(new Date(file.modifiedAt * 1000));
    lines.push(`| ${index + 1} | ${cellText(file.name)} | ${folder} | ${sizeText(Number(file.sizeBytes))} | ${modified} |`);
  });
  return lines.join('\n');
}
