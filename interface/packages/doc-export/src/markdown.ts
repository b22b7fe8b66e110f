// Reads GitHub-flavoured Markdown into the few block kinds the writers lay out.
import type { ListItem as MdListItem, Nodes, PhrasingContent, RootContent } from 'mdast';
import { fromMarkdown } from 'mdast-util-from-markdown';
import { gfmFromMarkdown } from 'mdast-util-gfm';
import { gfm } from 'micromark-extension-gfm';

export interface TextRun {
  /** May contain "\n" where the source had a hard break. */
  text: string;
  bold: boolean;
  italic: boolean;
  code: boolean;
}

export interface ListItem {
  /** "n. " for ordered lists, "• " for bullets. */
  marker: string;
  blocks: Block[];
}

export type Block =
  | { kind: 'heading'; depth: number; runs: TextRun[] }
  | { kind: 'paragraph'; runs: TextRun[] }
  | { kind: 'list'; items: ListItem[] }
  | { kind: 'table'; rows: TextRun[][][] }
  | { kind: 'quote'; blocks: Block[] }
  | { kind: 'code'; text: string }
  | { kind: 'rule' }
  /** Any other node that carries text of its own (raw HTML, for one). */
  | { kind: 'text'; text: string };

export function readMarkdown(markdown: string): Block[] {
  const tree = fromMarkdown(markdown, { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] });
  return readBlocks(tree.children);
}

export function plainText(runs: readonly TextRun[]): string {
  return runs.map((run) => run.text).join('');
}

function readBlocks(nodes: readonly RootContent[]): Block[] {
  const blocks: Block[] = [];
  for (const node of nodes) blocks.push(...readBlock(node));
  return blocks;
}

function readBlock(node: RootContent): Block[] {
  switch (node.type) {
    case 'heading':
      return [{ kind: 'heading', depth: node.depth, runs: readInline(node.children) }];
    case 'paragraph':
      return [{ kind: 'paragraph', runs: readInline(node.children) }];
    case 'list': {
      const start = node.start ?? 1;
      const items = node.children.map((item: MdListItem, index) => ({
        marker: node.ordered ? `${start + index}. ` : '• ',
        blocks: readBlocks(item.children),
      }));
      return [{ kind: 'list', items }];
    }
    case 'table':
      return [{ kind: 'table', rows: node.children.map((row) => row.children.map((cell) => readInline(cell.children))) }];
    case 'blockquote':
      return [{ kind: 'quote', blocks: readBlocks(node.children) }];
    case 'code':
      return [{ kind: 'code', text: node.value }];
    case 'thematicBreak':
      return [{ kind: 'rule' }];
    case 'footnoteDefinition': {
      // Footnote texts stay in the document, marked with their label, where they were written.
      const blocks = readBlocks(node.children);
      const label = run(`[${node.label ?? node.identifier}] `, plainStyle);
      const first = blocks[0];
      if (first?.kind === 'paragraph') first.runs.unshift(label);
      else blocks.unshift({ kind: 'paragraph', runs: [label] });
      return blocks;
    }
    default:
      return 'value' in node && typeof node.value === 'string' ? [{ kind: 'text', text: node.value }] : [];
  }
}

interface RunStyle {
  bold: boolean;
  italic: boolean;
  code: boolean;
}

const plainStyle: RunStyle = { bold: false, italic: false, code: false };

function run(text: string, style: RunStyle): TextRun {
  return { text, ...style };
}

function readInline(nodes: readonly PhrasingContent[], style: RunStyle = plainStyle): TextRun[] {
  const runs: TextRun[] = [];
  for (const node of nodes) collectInline(node, style, runs);
  return runs;
}

function collectInline(node: Nodes, style: RunStyle, runs: TextRun[]): void {
  switch (node.type) {
    case 'text':
      runs.push(run(node.value, style));
      return;
    case 'inlineCode':
      runs.push(run(node.value, { ...style, code: true }));
      return;
    case 'break':
      runs.push(run('\n', style));
      return;
    case 'strong':
      for (const child of node.children) collectInline(child, { ...style, bold: true }, runs);
      return;
    case 'emphasis':
      for (const child of node.children) collectInline(child, { ...style, italic: true }, runs);
      return;
    case 'footnoteReference':
      runs.push(run(`[${node.label ?? node.identifier}]`, style));
      return;
    default:
      if ('children' in node) for (const child of node.children) collectInline(child, style, runs);
  }
}
