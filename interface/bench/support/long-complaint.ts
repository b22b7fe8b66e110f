// A long civil complaint (民事起诉状) drafted in a real tavio-server: a matter with its parties,
// a document from the library's complaint template drafted by the service, then its claims,
// facts, evidence list and attachments filled to book length through section patches. The
// Markdown is the service's own rendering of the document, as the export menu receives it.
import { accountCalls, createMatter } from '../../e2e/support/matters';
import type { TestServer } from '../../e2e/support/server';

const account = { email: 'export@bench.test', password: 'bench-pass-1' };

const MONTHS = ['一', '二', '三', '四', '五', '六', '七', '八', '九', '十', '十一', '十二'];

/** One dated episode of the dispute; varied so that no two paragraphs read alike. */
function episode(k: number): string {
  const year = 2019 + (k % 6);
  const month = (k * 5) % 12;
  const day = 1 + ((k * 7) % 28);
  const amount = 18000 + ((k * 7919) % 90) * 1000;
  const date = `${year}年${month + 1}月${day}日`;
  const texts = [
    `${date}，原告依约向被告交付第${k}批建筑材料，计钢筋、水泥及配套辅材，价款${amount}元。被告工地负责人在送货单上签收确认，对货物的数量与质量均未提出异议。按照双方《建筑材料买卖合同》第五条的约定，被告应当在收货后三十日内付清该批货款，但被告至今仅支付了其中的一小部分，余款经原告多次催要仍未支付。`,
    `${date}，原告财务人员与被告项目经理就前期货款进行对账，双方共同签署《对账确认单》，确认截至当日被告尚欠原告货款${amount}元。被告在确认单上承诺于${MONTHS[month]}月底前付清，并表示如逾期愿按合同约定承担违约责任。然而期限届满后，被告既未付款，也未提出任何合理的抗辩理由。`,
    `${date}，原告通过微信及电话再次向被告催收欠款。被告法定代表人在通话中承认欠款事实，称因上游工程款未到位暂时无力支付，请求原告宽限。原告考虑双方长期合作关系，同意给予一个月的宽限期，但被告在宽限期内仍未履行付款义务，其行为已构成根本违约。`,
    `${date}，被告向原告出具《还款计划书》一份，载明分三期偿还所欠货款${amount}元，每期付款日分别为当月、次月及第三个月的最后一日。该计划书由被告加盖公章并由其法定代表人签字确认。此后被告仅履行了第一期付款，第二期、第三期均未按期支付，原告多次书面催告无果。`,
    `依据《中华人民共和国民法典》第五百零九条，当事人应当按照约定全面履行自己的义务。被告在收取原告所交付的全部货物后拒不支付相应价款，违反了合同约定的付款义务。依据该法第五百七十七条，当事人一方不履行合同义务或者履行合同义务不符合约定的，应当承担继续履行、采取补救措施或者赔偿损失等违约责任。`,
    `原告为追索上述欠款，于${date}委托律师向被告发出律师函，要求被告在收函后七日内付清欠款${amount}元及相应逾期付款损失。律师函经邮政特快专递寄送至被告在合同中确认的送达地址，邮件跟踪记录显示已由被告签收。被告收函后既未回复，亦未付款，原告为此支出律师费、公证费等维权费用。`,
  ];
  return texts[k % texts.length]!;
}

function sections(pages: number) {
  // The pleading layout holds about 600 characters a page; a tenth of the pages go to the evidence list.
  const paragraphs = Math.round((pages * 0.86 * 600) / 150);
  const facts = Array.from({ length: paragraphs }, (_, k) => episode(k)).join('\n\n');
  const claims = [
    '判令被告向原告支付所欠货款人民币1,286,400元；',
    '判令被告以所欠货款为基数，自2024年7月1日起至实际清偿之日止，按全国银行间同业拆借中心公布的一年期贷款市场报价利率的1.5倍向原告支付逾期付款损失；',
    '判令被告按合同约定向原告支付违约金人民币128,640元；',
    '判令被告赔偿原告为实现债权支出的律师费人民币60,000元、公证费人民币3,200元；',
    '判令原告对被告提供担保的位于北京市朝阳区某路18号的房产折价或拍卖、变卖所得价款享有优先受偿权；',
    '本案诉讼费、保全费、保全担保费由被告承担。',
  ];
  const sources = ['原告持有', '被告出具', '银行调取', '公证机关出具', '证人提供'];
  const evidence = Array.from({ length: Math.round(pages * 0.9) }, (_, k) => [
    String(k + 1),
    `第${k + 1}批送货单及签收记录`,
    sources[k % sources.length]!,
    `证明原告已于${2019 + (k % 6)}年按约交付第${k + 1}批货物，被告签收后未提出质量异议，应支付相应货款`,
  ]);
  return [
    { key: 'claims', content: { kind: 'list', items: claims } },
    { key: 'facts', content: { kind: 'prose', text: facts } },
    { key: 'evidence', content: { kind: 'table', columns: ['序号', '证据名称', '证据来源', '证明目的'], rows: evidence } },
    { key: 'attachments', content: { kind: 'list', items: ['本起诉状副本1份', `证据材料${evidence.length}份`] } },
  ];
}

/** The service's Markdown of a complaint long enough for about `pages` pages in the pleading layout. */
export async function longComplaintMarkdown(server: TestServer, pages: number): Promise<string> {
  await server.register(account.email, account.password);
  const api = await accountCalls(server, account);
  const { call, main } = api;
  const matterId = await createMatter(api, { title: '华建材料诉恒远建设买卖合同纠纷', court: '北京市朝阳区人民法院' });
  await call('POST', `${main}/matters/${matterId}/parties`, {
    name: '北京华建建筑材料有限公司', role: 'plaintiff', side: 'ours', entityType: 'organization',
    serviceAddress: { address: '北京市朝阳区建国路88号' },
  });
  await call('POST', `${main}/matters/${matterId}/parties`, {
    name: '恒远建设有限公司', role: 'defendant', side: 'opposing', entityType: 'organization',
  });

  type View = { document: { id: string; version: number }; drafting: { status: string } | null };
  let view = await call<View>('POST', `${main}/documents`, {
    containerType: 'matter', containerId: matterId, form: 'complaint', stance: 'claimant', templateId: 'sys-complaint-claimant',
  });
  const documentId = view.document.id;
  const deadline = Date.now() + 60_000;
  while (view.drafting && (view.drafting.status === 'requested' || view.drafting.status === 'running')) {
    if (Date.now() > deadline) throw new Error('the drafting run did not finish');
    await new Promise((resolve) => setTimeout(resolve, 100));
    view = await call<View>('GET', `${main}/documents/${documentId}`);
  }
  await call('PATCH', `${main}/documents/${documentId}/sections`, {
    version: view.document.version, sections: sections(pages), changeSummary: '补全事实与证据',
  });
  const { markdown } = await call<{ markdown: string }>('GET', `${main}/documents/${documentId}/markdown`);
  return markdown;
}
