// The labels of documents, their templates and drafting runs, as lawyers read them.

export const statusLabels: Record<string, string> = { draft: '草稿', reviewing: '审核中', approved: '已定稿', issued: '已出具' };

export const statusMoves: Record<string, readonly string[]> = {
  draft: ['reviewing'],
  reviewing: ['approved', 'draft'],
  approved: ['issued', 'reviewing'],
  issued: ['approved'],
};

export const stanceLabels: Record<string, string> = {
  claimant: '我方起诉 / 申请',
  respondent: '我方答辩',
  applicant: '申请',
  'third-party': '第三人',
  neutral: '中性',
};
export const stanceOrder = ['claimant', 'respondent', 'applicant', 'third-party', 'neutral'] as const;

export const domainLabels: Record<string, string> = {
  civil: '民事',
  'civil-commercial': '民商事',
  contract: '合同',
  'ip-civil': '知识产权',
  'ip-administrative': '知产行政',
  enforcement: '执行',
  procedural: '程序',
  criminal: '刑事',
  'criminal-private-prosecution': '刑事自诉',
  administrative: '行政',
  'state-compensation': '国家赔偿',
  arbitration: '仲裁',
  maritime: '海事',
  environment: '环境',
  'non-litigation': '非诉',
  'self-service': '自助',
};

export const renderModeLabels: Record<string, string> = { elements: '要素式', narrative: '叙述式' };

export const authorLabels: Record<string, string> = { user: '手动编辑', ai: 'AI 起草', system: '模板骨架' };

export const formLabels: Record<string, string> = {
  complaint: '起诉状',
  defense: '答辩状',
  counterclaim: '反诉状',
  appeal: '上诉状',
  'appeal-defense': '上诉答辩状',
  'retrial-application': '再审申请书',
  'third-party-statement': '第三人意见陈述书',
  'property-preservation-application': '财产保全申请书',
  'conduct-preservation-application': '行为保全申请书',
  'advance-execution-application': '先予执行申请书',
  'appraisal-application': '鉴定申请书',
  'claim-amendment-application': '增加、变更诉讼请求申请书',
  'capacity-determination-application': '认定无、限制民事行为能力申请书',
  'declaration-missing-or-death-application': '宣告失踪、宣告死亡申请书',
  'arbitration-application': '仲裁申请书',
  'arbitration-defense': '仲裁答辩书',
  'arbitration-counterclaim': '仲裁反请求申请书',
  'arbitration-preservation-application': '仲裁财产保全申请书',
  'administrative-reconsideration-application': '行政复议申请书',
  'administrative-compensation-application': '行政赔偿申请书',
  'state-compensation-application': '国家赔偿申请书',
  'state-compensation-defense': '国家赔偿答辩状',
  'power-of-attorney-administrative': '授权委托书（行政）',
};

const failureLabels: Record<string, string> = {
  AI_RUN_FAILED: 'AI 起草失败',
  RUN_FAILED: 'AI 起草失败',
  LLM_TIMEOUT: '起草超时',
  TIMEOUT: '起草超时',
  RATE_LIMITED: '请求过于频繁，稍后再试',
  TEMPLATE_INVALID: '模板不可用',
  TEMPLATE_RENDER_FAILED: '模板渲染失败',
  OUTPUT_INVALID: '生成结果不合规',
  CONTEXT_MISSING: '案件材料不足',
  RUN_CANCELLED: '起草已停止',
  CANCELLED: '起草已停止',
};

export function failureLabel(code: string | null | undefined): string {
  return (code && failureLabels[code]) || '起草失败，可重试';
}

export const fallbackFieldLabels: Record<string, string> = {
  plaintiff: '原告',
  defendant: '被告',
  thirdParty: '第三人',
  claimant: '原告 / 申请人',
  respondent: '被告 / 被申请人',
  agent: '委托诉讼代理人',
  court: '受理法院',
  name: '姓名 / 名称',
  gender: '性别',
  birthDate: '出生日期',
  ethnicity: '民族',
  nationality: '国籍',
  phone: '联系电话',
  address: '住所地',
  domicile: '住所地',
  habitualResidence: '经常居住地',
  idType: '证件类型',
  idNumber: '证件号码',
  employer: '工作单位',
  organization: '单位 / 机构',
  position: '职务',
  authority: '代理权限',
  hasAgent: '是否委托代理人',
  legalRepresentative: '法定代表人',
  creditCode: '统一社会信用代码',
  amount: '金额',
  date: '日期',
};

export const variantLabels: Record<string, string> = { 'natural-person': '自然人', 'legal-person': '法人', organization: '非法人组织', default: '' };
