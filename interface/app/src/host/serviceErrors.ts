import { ApiError } from '@tavio/norvel-api';

// A failed exchange says which service could not be reached. The service on this computer is
// named with its address and how to start it; a remote one is the network's problem.

function serviceAddress(url: string): URL | null {
  try {
    return new URL(url, globalThis.location?.href ?? 'http://127.0.0.1/');
  } catch {
    return null;
  }
}

function isLoopback(hostname: string): boolean {
  return hostname === 'localhost' || hostname === '[::1]' || hostname.startsWith('127.');
}

/** "127.0.0.1:8787" for a service on this computer, else null. */
export function localServiceAddress(url: string): string | null {
  const address = serviceAddress(url);
  return address && isLoopback(address.hostname) ? address.host : null;
}

export function serviceUnreachable(url: string): ApiError {
  const local = localServiceAddress(url);
  const message = local
    ? `无法连接本机服务（${local}），它可能没有启动或已经退出。请在 Tavio 项目文件夹的终端里运行 make run 启动后重试`
    : '网络不可用，请检查网络连接后重试';
  return new ApiError({ status: 0, code: 'NETWORK_ERROR', message });
}

export function serviceTimedOut(url: string): ApiError {
  const local = localServiceAddress(url);
  const message = local
    ? `本机服务（${local}）长时间没有响应，请稍后重试；若一直如此，请在终端按 Ctrl+C 停止后重新运行 make run`
    : '网络不可用，请求超时';
  return new ApiError({ status: 0, code: 'TIMEOUT', message });
}
