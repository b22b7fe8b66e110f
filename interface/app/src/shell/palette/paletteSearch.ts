import { pinyin } from 'pinyin-pro';

// Palette matching as a Chinese user types: the words themselves, their pinyin in full ("susong")
// or by initials ("ssxq"), and a few words lawyers use for the same thing.

/** Each line: words that find each other. */
const synonymLines: readonly (readonly string[])[] = [
  ['诉讼', '起诉', '打官司', '诉讼时效'],
  ['时效', '期限', '期间', '诉讼时效', '上诉期'],
  ['诉讼费', '受理费', '案件受理费', '费用'],
  ['利息', '逾期利息', '资金占用费', '迟延履行', 'LPR'],
  ['迟延履行', '加倍部分债务利息', '执行利息', '延迟履行'],
  ['劳动', '劳动争议', '仲裁', '工资', '经济补偿', '赔偿金'],
  ['赔偿', '人身损害', '交通事故', '工伤', '误工费'],
  ['合同', '协议', '审查合同'],
  ['文书', '起诉状', '答辩状', '起草文书'],
  ['立案', '新建案件', '收案'],
  ['律所', '团队', '成员'],
  ['设置', '偏好', '选项'],
];

const synonymsOf = new Map<string, Set<string>>();
for (const line of synonymLines) {
  for (const word of line) {
    const set = synonymsOf.get(word) ?? new Set<string>();
    for (const other of line) if (other !== word) set.add(other);
    synonymsOf.set(word, set);
  }
}

interface Haystack {
  text: string;
  full: string;
  initials: string;
}

const haystacks = new Map<string, Haystack>();

function haystackOf(text: string): Haystack {
  let found = haystacks.get(text);
  if (!found) {
    const lower = text.toLowerCase();
    found = {
      text: lower,
      full: pinyin(lower, { toneType: 'none', type: 'array', nonZh: 'consecutive' }).join('').replace(/\s+/g, ''),
      initials: pinyin(lower, { pattern: 'first', toneType: 'none', type: 'array', nonZh: 'consecutive' }).join('').replace(/\s+/g, ''),
    };
    if (haystacks.size > 5000) haystacks.clear();
    haystacks.set(text, found);
  }
  return found;
}

/** The words a query stands for: itself and its synonyms. */
export function queryTerms(query: string): string[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [];
  return [needle, ...(synonymsOf.get(needle) ?? [])].map((term) => term.toLowerCase());
}

/** True when `text` matches the query by its words, its pinyin (full or initials) or a synonym. */
export function matchesQuery(text: string, query: string): boolean {
  const terms = queryTerms(query);
  if (terms.length === 0) return true;
  const hay = haystackOf(text);
  return terms.some((term) => {
    if (hay.text.includes(term)) return true;
    // Pinyin is typed in Latin letters; spaces between syllables do not matter.
    const latin = term.replace(/\s+/g, '');
    if (!/^[a-z]+$/.test(latin)) return false;
    return hay.full.includes(latin) || hay.initials.includes(latin);
  });
}
