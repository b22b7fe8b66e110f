/** The HTTP debug log, switched on by local storage "tavio.debugHttp" = "1" and read at every exchange. */

const SWITCH_KEY = 'tavio.debugHttp';
const MASK = '******';
const MASKED_MEMBERS = new Set(['password', 'token', 'code']);
const TEXT_LIMIT = 4000;
const GREEN = 'color:#2f7a50';
const RED = 'color:#b23a2e';
const GREY = 'color:#98a1b3';

export interface DebugConsole {
  groupCollapsed(...parts: unknown[]): void;
  log(...parts: unknown[]): void;
  groupEnd(): void;
}

export function debugHttpEnabled(): boolean {
  try {
    return globalThis.localStorage?.getItem(SWITCH_KEY) === '1';
  } catch {
    return false;
  }
}

/** Replaces the values of members named password, token and code at any depth. */
export function maskSecrets(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(maskSecrets);
  if (typeof value === 'object' && value !== null) {
    const masked: Record<string, unknown> = {};
    for (const [name, member] of Object.entries(value)) masked[name] = MASKED_MEMBERS.has(name) ? MASK : maskSecrets(member);
    return masked;
  }
  return value;
}

// Text that is not whole JSON (cut short, or not JSON at all) may still hold "token": "…" pairs.
const SECRET_PAIR = /("(?:password|token|code)"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+)/g;

function maskSecretText(text: string): string {
  return text.replace(SECRET_PAIR, `$1"${MASK}"`);
}

function parsedOrText(text: string): unknown {
  try {
    return maskSecrets(JSON.parse(text));
  } catch {
    return maskSecretText(text);
  }
}

/** How a request body appears in the log. */
export function describeRequestBody(body: unknown): unknown {
  if (typeof body === 'string') {
    try {
      return maskSecrets(JSON.parse(body));
    } catch {
      return maskSecretText(body.slice(0, TEXT_LIMIT));
    }
  }
  if (typeof FormData !== 'undefined' && body instanceof FormData) {
    const names: string[] = [];
    body.forEach((_value, name) => {
      if (!names.includes(name)) names.push(name);
    });
    return `[FormData] ${names.join(', ')}`;
  }
  const typeName = (body as { constructor?: { name?: string } } | null)?.constructor?.name ?? typeof body;
  return `[${typeName}]`;
}

/** How a response body appears in the log; reads a copy, never an event stream or a binary body. */
export async function describeResponseBody(response: Response): Promise<unknown> {
  const contentType = response.headers.get('content-type');
  if (!contentType) return '[无 content-type]';
  if (!contentType.includes('json') && !contentType.includes('text/plain')) return `[${contentType}]`;
  const text = await response.clone().text();
  if (text.length > TEXT_LIMIT) return `${maskSecretText(text.slice(0, TEXT_LIMIT))}…（共 ${text.length} 字）`;
  return parsedOrText(text);
}

export interface ExchangeDescription {
  method: string;
  url: string;
  elapsedMs: number;
  hasBody: boolean;
  requestBody: unknown;
}

export async function logExchange(out: DebugConsole, exchange: ExchangeDescription, response: Response): Promise<void> {
  let responseBody: unknown;
  try {
    responseBody = await describeResponseBody(response);
  } catch (error) {
    responseBody = `[读取失败：${error instanceof Error ? error.message : String(error)}]`;
  }
  const colour = response.status >= 200 && response.status <= 299 ? GREEN : RED;
  out.groupCollapsed(
    `%c${exchange.method} ${response.status}%c ${exchange.url} %c${Math.round(exchange.elapsedMs)}ms`,
    colour,
    '',
    GREY,
  );
  if (exchange.hasBody) out.log('请求体', describeRequestBody(exchange.requestBody));
  out.log('响应体', responseBody);
  out.groupEnd();
}

export function logFailure(out: DebugConsole, exchange: ExchangeDescription, error: unknown): void {
  out.groupCollapsed(`%c${exchange.method} 失败 ${exchange.url} ${Math.round(exchange.elapsedMs)}ms`, RED);
  if (exchange.hasBody) out.log('请求体', describeRequestBody(exchange.requestBody));
  out.log(error);
  out.groupEnd();
}
