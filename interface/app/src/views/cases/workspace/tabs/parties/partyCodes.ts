// The code tables of parties.

const options = (table: Record<string, string>) => Object.entries(table).map(([value, label]) => ({ value, label }));

export const partyRoleLabels: Readonly<Record<string, string>> = {
  plaintiff: '原告',
  defendant: '被告',
  third_party: '第三人',
  private_prosecutor: '自诉人',
  applicant: '申请人',
  respondent: '被申请人',
  appellant: '上诉人',
  appellee: '被上诉人',
  execution_applicant: '申请执行人',
  execution_respondent: '被执行人',
  compensation_claimant: '赔偿请求人',
  compensation_obligor: '赔偿义务机关',
  other: '其他',
};

export const sideLabels: Readonly<Record<string, string>> = { ours: '我方', opposing: '对方', third: '第三方', neutral: '中立' };

export const entityLabels: Readonly<Record<string, string>> = { natural: '自然人', organization: '单位' };

export const agentKindLabels: Readonly<Record<string, string>> = { lawyer: '律师', citizen: '公民代理', relative: '近亲属', staff: '工作人员' };

export const confidenceLabels: Readonly<Record<string, string>> = { high: '高', medium: '中', low: '低' };

export const partyRoleOptions = options(partyRoleLabels);
export const sideOptions = options(sideLabels);
export const entityOptions = options(entityLabels);
