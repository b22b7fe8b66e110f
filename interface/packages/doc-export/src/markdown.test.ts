import { describe, expect, it } from 'vitest';
import { plainText, readMarkdown, type Block } from './markdown.ts';

const textOf = (block: Block | undefined): string =>
  block && (block.kind === 'paragraph' || block.kind === 'heading') ? plainText(block.runs) : '';

describe('readMarkdown', () => {
  it('numbers ordered lists from their start and marks bullets', () => {
    const [ordered, bullets] = readMarkdown('3. 甲\n4. 乙\n\n---\n\n- 丙\n  - 丁');
    expect(ordered?.kind === 'list' && ordered.items.map((item) => item.marker)).toEqual(['3. ', '4. ']);
    const list = readMarkdown('- 丙\n  - 丁')[0];
    expect(list?.kind === 'list' && list.items[0]!.marker).toBe('• ');
    const nested = list?.kind === 'list' ? list.items[0]!.blocks[1] : undefined;
    expect(nested?.kind === 'list' && nested.items.map((item) => [item.marker, textOf(item.blocks[0])])).toEqual([['• ', '丁']]);
    expect(bullets?.kind).toBe('rule');
  });

  it('keeps inline formatting as runs and hard breaks as line breaks', () => {
    const [paragraph] = readMarkdown('前 **粗 *斜*** `代码`  \n后 [链接](https://example.com) ~~删~~');
    expect(paragraph?.kind).toBe('paragraph');
    if (paragraph?.kind !== 'paragraph') return;
    expect(plainText(paragraph.runs)).toBe('前 粗 斜 代码\n后 链接 删');
    expect(paragraph.runs.filter((run) => run.bold).map((run) => run.text)).toEqual(['粗 ', '斜']);
    expect(paragraph.runs.filter((run) => run.italic).map((run) => run.text)).toEqual(['斜']);
    expect(paragraph.runs.filter((run) => run.code).map((run) => run.text)).toEqual(['代码']);
  });

  it('reads GitHub tables, task lists, autolinks and footnotes', () => {
    const blocks = readMarkdown([
      '| 项目 | 金额 |', '|---|--:|', '| 货款 | **100** |', '',
      '- [x] 已办', '',
      '见 www.example.com 与注释[^1]。', '',
      '[^1]: 注释内容',
    ].join('\n'));
    const table = blocks[0];
    expect(table?.kind === 'table' && table.rows.map((row) => row.map(plainText))).toEqual([['项目', '金额'], ['货款', '100']]);
    const task = blocks[1];
    expect(task?.kind === 'list' && textOf(task.items[0]!.blocks[0])).toBe('已办');
    expect(textOf(blocks[2])).toBe('见 www.example.com 与注释[1]。');
    // The footnote text is kept, labelled.
    expect(blocks.slice(3).map(textOf)).toContain('[1] 注释内容');
  });

  it('keeps code, quotes and raw HTML as text', () => {
    const blocks = readMarkdown('> 引文\n\n```\na\n  b\n```\n\n<div>原文</div>');
    expect(blocks.map((block) => block.kind)).toEqual(['quote', 'code', 'text']);
    expect(blocks[1]).toEqual({ kind: 'code', text: 'a\n  b' });
    expect(blocks[2]).toEqual({ kind: 'text', text: '<div>原文</div>' });
  });
});
