// The five layout templates and the metrics an export actually uses.
import type { DocStyle, TemplateId } from './style.ts';

export type HeaderKind = 'none' | 'firm-title';
export type FooterKind = 'none' | 'page' | 'firm-page';
export type SignatureKind = 'simple' | 'formal';

export interface Margins {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

export interface LayoutTemplate {
  id: TemplateId;
  name: string;
  description: string;
  bodyFont: string;
  /** Points. */
  bodySize: number;
  lineHeight: number;
  /** Millimetres. */
  marginsMm: Margins;
  /** Points. */
  titleSize: number;
  firstLineIndent: boolean;
  cover: boolean;
  letterheadOnFirstPage: boolean;
  header: HeaderKind;
  footer: FooterKind;
  signature: SignatureKind;
}

const allSides = (mm: number): Margins => ({ top: mm, right: mm, bottom: mm, left: mm });

export const LAYOUT_TEMPLATES: readonly LayoutTemplate[] = [
  {
    id: 'standard', name: '标准', description: '居中标题 + 正文 + 右对齐落款，不带抬头与页眉页脚',
    bodyFont: '宋体', bodySize: 10.5, lineHeight: 1.7, marginsMm: allSides(20), titleSize: 16,
    firstLineIndent: false, cover: false, letterheadOnFirstPage: false, header: 'none', footer: 'none', signature: 'simple',
  },
  {
    id: 'pleading', name: '诉讼文书', description: '法院文书格式：三号仿宋、首行缩进、公文页边距、页脚页码',
    bodyFont: '仿宋', bodySize: 16, lineHeight: 1.75, marginsMm: { top: 37, right: 26, bottom: 35, left: 28 }, titleSize: 22,
    firstLineIndent: true, cover: false, letterheadOnFirstPage: false, header: 'none', footer: 'page', signature: 'simple',
  },
  {
    id: 'letter', name: '律师函', description: '首页律所抬头与文号，落款带承办律师与执业证号，页脚律所信息',
    bodyFont: '仿宋', bodySize: 12, lineHeight: 1.6, marginsMm: allSides(25), titleSize: 18,
    firstLineIndent: true, cover: false, letterheadOnFirstPage: true, header: 'none', footer: 'firm-page', signature: 'formal',
  },
  {
    id: 'opinion', name: '法律意见书', description: '独立封面，正文页眉为律所与标题，页脚页码',
    bodyFont: '宋体', bodySize: 12, lineHeight: 1.6, marginsMm: allSides(25), titleSize: 16,
    firstLineIndent: false, cover: true, letterheadOnFirstPage: false, header: 'firm-title', footer: 'page', signature: 'formal',
  },
  {
    id: 'compact', name: '紧凑', description: '小字号窄边距，页眉标题、页脚页码，适合内部审阅与卷宗',
    bodyFont: '宋体', bodySize: 9.5, lineHeight: 1.4, marginsMm: allSides(15), titleSize: 13,
    firstLineIndent: false, cover: false, letterheadOnFirstPage: false, header: 'firm-title', footer: 'page', signature: 'simple',
  },
];

export function layoutTemplate(id: TemplateId): LayoutTemplate {
  return LAYOUT_TEMPLATES.find((t) => t.id === id) ?? LAYOUT_TEMPLATES[0]!;
}

/** A template with the body settings that apply to one export. */
export type EffectiveLayout = LayoutTemplate;

/**
 * Templates other than standard bring their own body metrics while the record
 * follows them; otherwise the record's body settings apply, with one margin on
 * all four sides. Title size, indent and page elements always come from the template.
 */
export function effectiveLayout(style: DocStyle): EffectiveLayout {
  const template = layoutTemplate(style.template);
  if (template.id !== 'standard' && style.followTemplate) return template;
  return {
    ...template,
    bodyFont: style.bodyFont,
    bodySize: style.bodySize,
    lineHeight: style.lineHeight,
    marginsMm: allSides(style.marginMm),
  };
}
