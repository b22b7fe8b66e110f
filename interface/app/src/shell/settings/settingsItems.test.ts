import { describe, expect, it } from 'vitest';
import { environmentLabel, searchGroups, sectionGroups } from './settingsItems';

const titles = (groups: ReturnType<typeof searchGroups>) => groups.map((g) => [g.title, g.items.map((i) => i.title)]);

describe('settings items', () => {
  it('finds items by title or description, grouped under their section', () => {
    expect(titles(searchGroups(' 邮箱 '))).toEqual([['账号', ['登录邮箱', '修改密码']]]);
    expect(titles(searchGroups('WORD'))).toEqual([['导出样式', ['导出样式']]]);
    expect(searchGroups('没有这一项')).toEqual([]);
  });

  it('puts the profile block first in the account section', () => {
    expect(sectionGroups('account').map((g) => [g.title, g.items.length])).toEqual([
      ['个人资料', 6],
      [null, 5],
    ]);
  });

  it.each([
    ['', 'https://test.example.cn', '', '测试环境'],
    ['https://api.example.cn', 'https://test.example.cn', '', '云端服务'],
    ['', 'http://127.0.0.1:8787', '', '本机服务'],
    ['', 'https://api.example.cn', 'http://127.0.0.1:8787', '本机服务'],
    ['http://localhost:8787', '', '', '本机服务'],
  ])('labels %j (desktop %s, page %s) as %s', (base, desktop, page, expected) => {
    expect(environmentLabel(base, desktop, page)).toBe(expected);
  });
});
