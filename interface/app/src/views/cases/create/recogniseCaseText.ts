// Instant recognition of a free-text case description, before (and without) the service's
// reading: case number, court, cause, our role, the parties and a title.

export interface RecognisedCase {
  plaintiff: string | null;
  defendant: string | null;
  role: 'plaintiff' | 'defendant' | null;
  caseType: 'civil' | 'criminal' | null;
  cause: string | null;
  court: string | null;
  caseNo: string | null;
  title: string | null;
}

const han = '\\u4e00-\\u9fa5';

const caseNumberPattern = new RegExp(
  `[（(]\\s*(\\d{4})\\s*[）)]\\s*((?:[${han}]{1,3}\\d{2,6}|最高法|[${han}]{1,3})?)\\s*([${han}]{1,6})\\s*(\\d{1,7})\\s*号`,
);

const courtPattern = new RegExp(`[${han}]{2,20}?(?:人民法院|仲裁委员会|仲裁院)`);

const fillerWords = [
  '已经', '已', '收到', '接到', '向', '由', '在', '经', '被', '到', '去', '是', '为', '的', '了', '将', '把', '和', '与', '跟', '对',
  '本案', '该案', '此案', '该', '本', '我方', '我们', '我', '上周', '昨天', '今天', '前天',
];

const crimePattern = new RegExp(`(?:涉嫌|犯|指控|以|构成)([${han}]{1,11}?罪)`);

const civilCauses = [
  '机动车交通事故责任纠纷', '提供劳务者受害责任纠纷', '商品房预售合同纠纷', '建设工程施工合同纠纷', '建设工程合同纠纷', '金融借款合同纠纷',
  '追索劳动报酬纠纷', '房屋买卖合同纠纷', '房屋租赁合同纠纷', '物业服务合同纠纷', '装饰装修合同纠纷', '融资租赁合同纠纷', '财产损害赔偿纠纷',
  '医疗损害责任纠纷', '网络侵权责任纠纷', '生命权、身体权、健康权纠纷', '离婚后财产纠纷', '民间借贷纠纷', '买卖合同纠纷', '借款合同纠纷',
  '租赁合同纠纷', '劳动合同纠纷', '劳务合同纠纷', '承揽合同纠纷', '委托合同纠纷', '运输合同纠纷', '保证合同纠纷', '保险合同纠纷', '股权转让纠纷',
  '侵权责任纠纷', '产品责任纠纷', '不当得利纠纷', '相邻关系纠纷', '婚约财产纠纷', '著作权纠纷', '商标权纠纷', '专利权纠纷', '名誉权纠纷',
  '离婚纠纷', '继承纠纷', '抚养纠纷', '赡养纠纷', '票据纠纷', '合同纠纷', '劳动争议',
];
const civilCausePattern = new RegExp(civilCauses.join('|'));

// The party-name pattern: an organisation by its suffix, or a personal name of 2–4 Han that
// is followed by an end, a punctuation mark or a word that closes a name.
const nameBreak = '\\s，,。.；;、：:！!？?（）()「」“”"\'';
const orgSuffixes = '有限责任公司|股份有限公司|有限公司|公司|集团|银行|支行|分行|厂|中心|事务所|合作社|研究院|医院|学校|大学|协会|委员会';
const organisation = `[^${nameBreak}诉与和跟被告起状]{1,30}?(?:${orgSuffixes})`;
const person = `[${han}]{2,4}?(?=$|[${nameBreak}]|诉|与|和|跟|被|起诉|状告|有|发生|之间|的|因|就|一案|案|涉嫌)`;
const P = `(${organisation}|${person})`;

const weWords = new Set(['我方', '我们', '我']);
const isWe = (name: string | null | undefined): boolean => name != null && weWords.has(name);

const explicitRole = /(?:我方|我们|我|委托人|当事人)(?:是|为|作为|系)(被申请人|申请人|原告|被告)/;
const defendantHints = /被诉|被起诉|应诉通知|起诉状副本|答辩状|被申请/;
const suingWords = /(?:我方|我们|我|委托人|当事人)(?:准备|打算|要|已经|已|想|现在)?(?:起诉|状告|提起诉讼|申请仲裁|提起仲裁)/;
const claimWords = new RegExp(`(?:主张|要求)(?:对方|其)?[${han}]{0,6}?(?:支付|赔偿|返还|偿还|解除|继续履行)`);

const ourPartyPatterns = [
  new RegExp(`(?:我们|我方|我)(?:代理|代表)${P}`),
  new RegExp(`(?:委托人|当事人)(?:是|为)?${P}`),
  new RegExp(`${P}(?:被诉|被起诉|应诉)`),
];

const directedPair = new RegExp(`${P}(?:诉|起诉|状告)${P}`);
const reversePair = new RegExp(`${P}被${P}(?:起诉|诉|告)`);
const undirectedPair = new RegExp(`${P}(?:与|和|跟)${P}(?:有|发生|之间|的|因|就|一案)`);
const otherParty = new RegExp(`(?:与|和|跟)${P}(?:有|发生|之间|的|因|就)`);
const criminalDefendant = new RegExp(`(?:^|[^${han}])([${han}]{2,4}?)涉嫌`);

function cleanCourt(raw: string): string {
  let court = raw;
  if ('日月年号时'.includes(court[0] ?? '') && fillerWords.some((word) => court.slice(1).startsWith(word))) court = court.slice(1);
  for (;;) {
    const word = fillerWords.find((w) => court.startsWith(w) && court.length - w.length >= 2);
    if (!word) return court;
    court = court.slice(word.length);
  }
}

function ourRoleOf(text: string): 'plaintiff' | 'defendant' | null {
  const explicit = explicitRole.exec(text);
  if (explicit) return explicit[1] === '原告' || explicit[1] === '申请人' ? 'plaintiff' : 'defendant';
  if (defendantHints.test(text)) return 'defendant';
  if (suingWords.test(text) || claimWords.test(text)) return 'plaintiff';
  return null;
}

function ourPartyOf(text: string): string | null {
  for (const pattern of ourPartyPatterns) {
    const match = pattern.exec(text);
    if (match) return isWe(match[1]) ? null : (match[1] ?? null);
  }
  return null;
}

function replaceAll(text: string, part: string | null): string {
  return part ? text.split(part).join('，') : text;
}

const withCause = (head: string, cause: string | null) => (cause ? `${head} · ${cause}` : head);

export function recogniseCaseText(input: string, now: Date): RecognisedCase {
  const text = input.trim();
  const none: RecognisedCase = { plaintiff: null, defendant: null, role: null, caseType: null, cause: null, court: null, caseNo: null, title: null };
  if (!text) return none;

  const numberMatch = caseNumberPattern.exec(text);
  const caseNo = numberMatch ? `(${numberMatch[1]})${numberMatch[2]}${numberMatch[3]}${numberMatch[4]}号` : null;

  const courtMatch = courtPattern.exec(text);
  const court = courtMatch ? cleanCourt(courtMatch[0]) : null;

  let cause: string | null = null;
  let caseType: RecognisedCase['caseType'] = null;
  const crime = crimePattern.exec(text);
  if (crime) {
    cause = crime[1] ?? null;
    caseType = 'criminal';
  } else {
    const civil = civilCausePattern.exec(text);
    if (civil) {
      cause = civil[0];
      caseType = 'civil';
    }
  }
  if (!caseType && caseNo?.includes('刑')) caseType = 'criminal';

  let partyText = numberMatch ? text.replace(numberMatch[0], '，') : text;
  partyText = replaceAll(replaceAll(partyText, cause), court);

  const ourRole = ourRoleOf(text);
  const ours = ourPartyOf(partyText);
  let plaintiff: string | null = null;
  let defendant: string | null = null;
  let role = ourRole;
  let pair: [string, string] | null = null;

  if (caseType === 'criminal') {
    defendant = criminalDefendant.exec(text)?.[1] ?? ours;
    role = ourRole ?? 'defendant';
  } else {
    const sided = partyText.replace(/委托人|当事人|(?:我方|我们|我)(?:代理|代表)/g, '，');
    const directed = directedPair.exec(sided);
    const reverse = directed ? null : reversePair.exec(sided);
    const suer = directed?.[1] ?? reverse?.[2];
    const sued = directed?.[2] ?? reverse?.[1];
    if (suer && sued) {
      if (!role) role = isWe(suer) ? 'plaintiff' : isWe(sued) ? 'defendant' : null;
      plaintiff = isWe(suer) ? null : suer;
      defendant = isWe(sued) ? null : sued;
    } else {
      const undirected = undirectedPair.exec(sided);
      if (undirected) {
        const [a, b] = [undirected[1]!, undirected[2]!];
        const other = ours === a ? b : ours === b ? a : null;
        if (other !== null && ourRole === 'plaintiff') [plaintiff, defendant] = [ours, other];
        else if (other !== null && ourRole === 'defendant') [plaintiff, defendant] = [other, ours];
        else pair = [a, b];
      } else {
        const found = otherParty.exec(sided)?.[1] ?? null;
        const other = isWe(found) ? null : found;
        if (ourRole === 'defendant') [plaintiff, defendant] = [other, ours];
        else if (ourRole === 'plaintiff') [plaintiff, defendant] = [ours, other];
        else if (ours && other) pair = [ours, other];
      }
    }
  }

  let title: string | null;
  if (caseType === 'criminal' && defendant) title = withCause(defendant, cause);
  else if (role === 'defendant' && defendant) title = withCause(`${defendant}被诉`, cause);
  else if (role === 'defendant' && plaintiff) title = withCause(`${plaintiff}诉我方`, cause);
  else if (plaintiff && defendant) title = withCause(`${plaintiff}诉${defendant}`, cause);
  else if (role === 'plaintiff' && defendant) title = withCause(`诉${defendant}`, cause);
  else if (pair) title = withCause(`${pair[0]}与${pair[1]}`, cause);
  else if (cause) title = `${cause} · ${now.getMonth() + 1}月${now.getDate()}日`;
  else title = caseNo;

  return { plaintiff, defendant, role, caseType, cause, court, caseNo, title };
}
