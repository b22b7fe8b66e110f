/** The one error type of every cloud call. */
export interface ApiErrorInit {
  message: string;
  status: number;
  code: string;
  type?: string;
  field?: string;
  details?: Record<string, unknown>;
}

export class ApiError extends Error {
  readonly status: number;
  readonly code: string;
  readonly type?: string;
  readonly field?: string;
  readonly details?: Record<string, unknown>;

  constructor(init: ApiErrorInit) {
    super(init.message);
    this.name = 'ApiError';
    this.status = init.status;
    this.code = init.code;
    if (init.type !== undefined) this.type = init.type;
    if (init.field !== undefined) this.field = init.field;
    if (init.details !== undefined) this.details = init.details;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

const STATUS_MESSAGES: Readonly<Record<number, string>> = {
  400: '请求参数有误',
  401: '登录已过期，请重新登录',
  403: '没有权限执行此操作',
  404: '请求的资源不存在',
  409: '操作冲突，请刷新后重试',
  422: '请求内容无法处理',
  429: '请求过于频繁，请稍后再试',
};

/** The sentence shown when the service sends no usable message of its own. */
export function statusMessage(status: number): string {
  const known = STATUS_MESSAGES[status];
  if (known !== undefined) return known;
  if (status >= 500) return '服务暂时不可用，请稍后再试';
  return `请求失败（HTTP ${status}）`;
}

export function noTenantError(): ApiError {
  return new ApiError({ status: 0, code: 'NO_TENANT', message: '尚未选择团队或律所，请重新登录' });
}

export function timeoutError(): ApiError {
  return new ApiError({ status: 0, code: 'TIMEOUT', message: '网络不可用，请求超时' });
}

export function networkError(): ApiError {
  return new ApiError({ status: 0, code: 'NETWORK_ERROR', message: '网络不可用' });
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Builds the error of a non-success answer from its status and its (parsed) body. */
export function errorFromResponse(status: number, data: unknown): ApiError {
  const body = isRecord(data) ? data : undefined;
  const serviceMessage = body?.message;
  const serviceCode = body?.code;
  const init: ApiErrorInit = {
    status,
    message:
      typeof serviceMessage === 'string' && serviceMessage.trim() !== ''
        ? serviceMessage
        : statusMessage(status),
    code: typeof serviceCode === 'string' && serviceCode !== '' ? serviceCode : `HTTP_${status}`,
  };
  if (typeof body?.field === 'string') init.field = body.field;
  if (typeof body?.type === 'string') init.type = body.type;
  if (body) init.details = body;
  return new ApiError(init);
}

/** Labels of the input fields that validation messages name. */
export const validationFieldLabels: Readonly<Record<string, string>> = {
  occurredAt: '日期',
  dueAt: '期限',
  amount: '金额',
  minutes: '时长',
  description: '说明',
  title: '标题',
  note: '备注',
  name: '名称',
  phone: '手机号',
  email: '邮箱',
  text: '内容',
  content: '内容',
};

function containsAnyIgnoringCase(text: string, needles: readonly string[]): boolean {
  const lower = text.toLowerCase();
  return needles.some((needle) => lower.includes(needle.toLowerCase()));
}

function classifyValidationMessage(message: string): string {
  if (containsAnyIgnoringCase(message, ['datetime', 'date', 'ISO'])) return '日期格式不对';
  if (message.includes('required') || message.includes('Required')) return '必填';
  if (containsAnyIgnoringCase(message, ['too_small', 'at least', 'greater than', '>=', 'min'])) return '太小';
  if (containsAnyIgnoringCase(message, ['too_big', 'at most', 'less than', '<=', 'max'])) return '太大';
  if (message.includes('invalid') || message.includes('Invalid')) return '格式不对';
  return '不符合要求';
}

const CHINESE = /[\u4e00-\u9fff]/;

function validationPieces(error: ApiError): string[] {
  const items = error.details?.details;
  if (!Array.isArray(items)) return [];
  const pieces: string[] = [];
  for (const item of items) {
    if (!isRecord(item)) continue;
    // The service words its items in Chinese, naming the field: shown as written.
    if (typeof item.message === 'string' && CHINESE.test(item.message)) {
      pieces.push(item.message);
      continue;
    }
    const classification = classifyValidationMessage(typeof item.message === 'string' ? item.message : '');
    const lastSegment = typeof item.field === 'string' ? item.field.split('.').pop() ?? '' : undefined;
    const label = lastSegment === undefined ? undefined : validationFieldLabels[lastSegment];
    pieces.push(label !== undefined ? label + classification : '有字段' + classification);
  }
  return pieces;
}

const NETWORK_FAILURE_PATTERNS = [
  'failed to fetch',
  'networkerror',
  'network request failed',
  'load failed',
  'fetch failed',
  'econnrefused',
  'enotfound',
  'etimedout',
  'econnreset',
  'net::err',
];

/** The sentence a screen shows for any failure, given the screen's own fallback sentence. */
export function errorText(error: unknown, fallback: string): string {
  if (error instanceof ApiError) {
    if (error.code === 'VALIDATION_FAILED') {
      // A service that words its summary as its only item is not made to say it twice.
      const pieces = validationPieces(error).filter((piece) => piece !== error.message);
      if (pieces.length > 0) return `${error.message}：${pieces.join('，')}`;
    }
    return error.message;
  }
  if (error instanceof Error && error.message !== '') {
    if (containsAnyIgnoringCase(error.message, NETWORK_FAILURE_PATTERNS)) return '网络连接失败，请检查网络后重试';
    if (CHINESE.test(error.message)) return error.message;
  }
  return fallback;
}
