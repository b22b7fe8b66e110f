import { describe, expect, it } from 'vitest';
import { profileChanges, profileTooLong } from './profileChanges';

describe('profile changes', () => {
  const current = { name: '张三', firm: '某某律师事务所', phone: '13800000000' };

  it('sends only filled, trimmed and changed members', () => {
    expect(profileChanges(current, { name: ' 张三 ', firm: '', phone: ' 13900000000 ', title: '合伙人' })).toEqual({
      phone: '13900000000',
      title: '合伙人',
    });
  });

  it('sends nothing for a cleared firm', () => {
    expect(profileChanges(current, { ...current, firm: '   ' })).toEqual({});
  });

  it('flags a value over 100 characters after trimming', () => {
    expect(profileTooLong({ name: ` ${'字'.repeat(100)} ` })).toBe(false);
    expect(profileTooLong({ title: 'x'.repeat(101) })).toBe(true);
  });
});
