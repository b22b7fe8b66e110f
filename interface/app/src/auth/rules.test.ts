import { describe, expect, it } from 'vitest';
import { isEmailAddress, passwordProblem } from './rules';

describe('sign-in checks', () => {
  it.each([
    ['lawyer@example.com', true],
    ['  lawyer@firm.com.cn ', true],
    ['lawyer@example', false],
    ['law yer@example.com', false],
    ['@example.com', false],
    ['a@@b.cn', false],
  ])('e-mail %j valid: %s', (email, valid) => {
    expect(isEmailAddress(email)).toBe(valid);
  });

  it.each([
    ['1234567', '1234567', '密码至少 8 位'],
    ['12345678', '12345678', null],
    ['12345678', '12345679', '两次输入的密码不一致'],
    [' 1234567', ' 1234567', null],
  ])('password %j / %j gives %s', (password, confirmation, expected) => {
    expect(passwordProblem(password, confirmation)).toBe(expected);
  });
});
