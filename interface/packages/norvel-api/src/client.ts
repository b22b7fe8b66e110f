import { buildQuery, encodeComponent, type QueryRecord } from './encoding.ts';
import { errorFromResponse, noTenantError } from './errors.ts';

export type ServiceName = 'iam' | 'main' | 'ai' | 'knowledge';
export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

/** One request as the client hands it to the transport; the transport writes `body` as JSON text. */
export interface TransportRequest {
  method: HttpMethod;
  url: string;
  headers: Record<string, string>;
  body?: unknown;
  timeoutMs?: number;
}

/** `data` is null for an empty body, the parsed value for JSON, otherwise the text as it stands. */
export interface TransportResponse {
  status: number;
  data: unknown;
}

/** Performs one exchange; fails only with an ApiError. */
export type Transport = (request: TransportRequest) => Promise<TransportResponse>;

export interface ApiClientOptions {
  /** Service base URL; "" means the page's own origin. Trailing "/" are removed. */
  baseUrl: string;
  /** Read afresh for every request. */
  getToken: () => string | null;
  /** Read afresh for every tenant-scoped request. */
  getTenantId: () => string | null;
  transport: Transport;
  /** Called once when a request that carried a token is answered 401. */
  onUnauthorized?: () => void;
  /** Handed to the transport; absent means the transport's own limit. */
  timeoutMs?: number;
}

export interface CallOptions {
  query?: QueryRecord | null;
  /** Any value but undefined is sent, null included. */
  body?: unknown;
}

/**
 * The client holds nothing but its options: token and tenant are read when each request is
 * built, so signing in or switching tenants applies to the next request.
 */
export class ApiClient {
  readonly #options: ApiClientOptions;
  readonly #baseUrl: string;

  constructor(options: ApiClientOptions) {
    this.#options = options;
    this.#baseUrl = options.baseUrl.replace(/\/+$/, '');
  }

  url(service: ServiceName, path: string, query?: QueryRecord | null): string {
    return `${this.#baseUrl}/api/${service}${path}${buildQuery(query)}`;
  }

  tenantPath(path: string): string {
    const tenantId = this.#options.getTenantId();
    if (tenantId === null || tenantId === '') throw noTenantError();
    return `/tenants/${encodeComponent(tenantId)}${path}`;
  }

  authHeaders(): Record<string, string> {
    const token = this.#options.getToken();
    if (token === null || token === '') return {};
    return { Authorization: `Bearer ${token}` };
  }

  async call<T = unknown>(service: ServiceName, method: HttpMethod, path: string, options?: CallOptions): Promise<T> {
    const headers: Record<string, string> = { Accept: 'application/json', ...this.authHeaders() };
    const hasBody = options !== undefined && options.body !== undefined;
    if (hasBody) headers['Content-Type'] = 'application/json';
    const request: TransportRequest = { headers, method, url: this.url(service, path, options?.query) };
    if (hasBody) request.body = options.body;
    if (this.#options.timeoutMs !== undefined) request.timeoutMs = this.#options.timeoutMs;
    const response = await this.#options.transport(request);
    return this.unwrap(response, 'Authorization' in headers) as T;
  }

  async tenantCall<T = unknown>(service: ServiceName, method: HttpMethod, path: string, options?: CallOptions): Promise<T> {
    // Built before anything is sent, so a missing tenant sends nothing.
    const scopedPath = this.tenantPath(path);
    return this.call<T>(service, method, scopedPath, options);
  }

  unwrap(response: TransportResponse, carriedAuthorization: boolean): unknown {
    if (response.status >= 200 && response.status <= 299) return response.data;
    if (response.status === 401 && carriedAuthorization) this.#options.onUnauthorized?.();
    throw errorFromResponse(response.status, response.data);
  }
}
