// Markdown used by the export tests and the benchmark.

/** A long Latin word placed so that it cannot end the first line of its paragraph. */
export const LONG_WORD = 'Supercalifragilisticexpialidocious';
/** A long Chinese paragraph without any space, so every line break falls between two characters. */
export const CHINESE_RUN = '原告与被告于二〇二三年三月签订买卖合同约定被告应于收货后三十日内付清全部货款但被告至今分文未付原告多次催告无果'.repeat(3);

export const SAMPLE_MARKDOWN = [
  '## 一、事实与理由',
  '',
  `${'合同'.repeat(21)} ${LONG_WORD} 之后的文字。`,
  '',
  CHINESE_RUN,
  '',
  '### 诉讼请求',
  '',
  '1. 判令被告支付货款',
  '2. 判令被告承担诉讼费用',
  '   - 含保全费',
  '',
  '- [x] 已核对证据',
  '',
  '| 项目 | 金额（元） |',
  '|---|---:|',
  '| 货款 | 120000 |',
  '| 利息 | 3600 |',
  '',
  '> 引用的合同条款原文',
  '',
  '```',
  'CODE-LINE-1',
  '```',
  '',
  '依据见注释[^a]。office 2024-01',
  '',
  '[^a]: 《民法典》第五百七十七条',
].join('\n');

/** About `pages` A4 pages of headings, paragraphs, lists and tables at the standard template. */
export function longMarkdown(pages: number): string {
  const parts: string[] = [];
  for (let section = 1; section <= pages; section++) {
    parts.push(
      `## 第 ${section} 部分 争议焦点`,
      '',
      `${CHINESE_RUN}（第 ${section} 段）`,
      '',
      `- 证据 ${section}-1：合同原件 a contract signed on 2023-03-01`,
      `- 证据 ${section}-2：银行流水`,
      `  1. 转账记录 ${section}`,
      '',
      '| 序号 | 证据名称 | 证明目的 |',
      '|---|---|---|',
      `| ${section} | 买卖合同 | 证明双方存在买卖关系 |`,
      `| ${section + 1} | 送货单 | 证明原告已经交付货物 |`,
      '',
    );
  }
  return parts.join('\n');
}
