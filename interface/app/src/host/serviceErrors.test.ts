import { describe, expect, it } from 'vitest';
import { serviceUnreachable } from './serviceErrors';

describe('an unreachable service', () => {
  it.each([
    ['the local service by address', 'http://127.0.0.1:8787/api/iam/users/me', '无法连接本机服务（127.0.0.1:8787）'],
    ['the local service by name', 'http://localhost:9000/api', '无法连接本机服务（localhost:9000）'],
    ['a remote service', 'https://api.example.com/api', '网络不可用'],
  ])('%s', (_name, url, start) => {
    const error = serviceUnreachable(url);
    expect(error.code).toBe('NETWORK_ERROR');
    expect(error.message.startsWith(start)).toBe(true);
  });

  it('says how to start the local service', () => {
    expect(serviceUnreachable('http://127.0.0.1:8787/api').message).toContain('make run');
  });
});
