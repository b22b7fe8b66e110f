import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

// A real tavio-server for one test file: a throw-away data folder, a loopback
// port of its own, and the built interface from dist/. Its console is kept,
// because registration codes are printed there and nowhere else.

const interfaceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export function serverBinary(): string {
  return process.env.TAVIO_E2E_SERVER ?? path.resolve(interfaceDir, '../build/bin/tavio-server');
}

export class TestServer {
  private child: ChildProcess | null = null;
  private output = '';
  private readonly waiters = new Set<() => void>();
  readonly dataDir = mkdtempSync(path.join(tmpdir(), 'tavio-e2e-'));
  port = 0;

  get origin(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /** Starts the service (on a free port the first time, on the same port afterwards) and waits until it listens. */
  async start(): Promise<void> {
    const binary = serverBinary();
    if (!existsSync(binary)) throw new Error(`tavio-server not found at ${binary}; build it or set TAVIO_E2E_SERVER`);
    const assets = path.join(interfaceDir, 'dist');
    if (!existsSync(path.join(assets, 'index.html'))) throw new Error('interface/dist is missing; run npm run build first');
    const mark = this.output.length;
    const child = spawn(binary, ['--host', '127.0.0.1', '--port', String(this.port), '--data-dir', this.dataDir, '--assets', assets], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.child = child;
    const collect = (chunk: Buffer) => {
      this.output += chunk.toString('utf8');
      for (const wake of [...this.waiters]) wake();
    };
    child.stdout?.on('data', collect);
    child.stderr?.on('data', collect);
    const listening = await this.waitFor(/正在监听 http:\/\/127\.0\.0\.1:(\d+)/, 20000, mark);
    this.port = Number(listening[1]);
  }

  /** Stops the service; its data folder stays for a restart. */
  async stop(): Promise<void> {
    const child = this.child;
    this.child = null;
    if (!child || child.exitCode !== null) return;
    const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
  }

  async dispose(): Promise<void> {
    await this.stop();
    rmSync(this.dataDir, { recursive: true, force: true });
  }

  /** Waits for a console line matching the pattern, printed after position `from`. */
  waitFor(pattern: RegExp, timeoutMs = 10000, from = 0): Promise<RegExpExecArray> {
    return new Promise((resolve, reject) => {
      const check = () => {
        const match = pattern.exec(this.output.slice(from));
        if (match) {
          finish();
          resolve(match);
        } else if (this.child && this.child.exitCode !== null) {
          finish();
          reject(new Error(`tavio-server exited early:\n${this.output}`));
        }
      };
      const timer = setTimeout(() => {
        finish();
        reject(new Error(`no console line matching ${pattern} within ${timeoutMs} ms:\n${this.output.slice(-4000)}`));
      }, timeoutMs);
      const finish = () => {
        clearTimeout(timer);
        this.waiters.delete(check);
      };
      this.waiters.add(check);
      check();
    });
  }

  /** Where the console currently ends; codes printed later are looked for from here. */
  mark(): number {
    return this.output.length;
  }

  /** The latest e-mailed code of a kind for an address, printed after `from`. */
  async codeFor(kind: '注册验证码' | '密码验证码' | '邀请码', email: string, from: number): Promise<string> {
    const escaped = email.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const match = await this.waitFor(new RegExp(`\\[${kind}\\] ${escaped}: ([^\\s（]+)`), 10000, from);
    return match[1] ?? '';
  }

  /** One JSON call to the service from the test itself. */
  async call(method: string, apiPath: string, body?: unknown, token?: string): Promise<{ status: number; data: unknown }> {
    const headers: Record<string, string> = { Accept: 'application/json' };
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    if (token) headers.Authorization = `Bearer ${token}`;
    const response = await fetch(`${this.origin}${apiPath}`, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let data: unknown = text;
    try {
      data = text ? JSON.parse(text) : null;
    } catch {
      // not JSON: keep the text
    }
    return { status: response.status, data };
  }

  /** Registers an account through the service, reading the code from the console. */
  async register(email: string, password: string): Promise<void> {
    const from = this.mark();
    const request = await this.call('POST', '/api/iam/email-verifications', { email, purpose: 'registration' });
    const verificationId = (request.data as { verificationId?: string }).verificationId;
    if (request.status !== 200 && request.status !== 201) throw new Error(`code request failed: ${JSON.stringify(request)}`);
    const code = await this.codeFor('注册验证码', email, from);
    const created = await this.call('POST', '/api/iam/users', { email, verificationId, code, password });
    if (created.status >= 300) throw new Error(`registration failed: ${JSON.stringify(created)}`);
  }

  async login(email: string, password: string): Promise<string> {
    const answer = await this.call('POST', '/api/iam/sessions', { email, method: 'password', password });
    const token = (answer.data as { token?: string } | null)?.token;
    if (!token) throw new Error(`login failed: ${JSON.stringify(answer)}`);
    return token;
  }
}
