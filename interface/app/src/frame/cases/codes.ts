// The code tables of matters: value → the label the lawyer reads.

export const caseTypeLabels: Readonly<Record<string, string>> = {
  civil: '民事',
  criminal: '刑事',
  administrative: '行政',
  arbitration: '仲裁',
  execution: '执行',
};

export const caseTypeOptions = Object.entries(caseTypeLabels).map(([value, label]) => ({ value, label }));

/** Our role, short form (forms and badges). */
export const roleLabels: Readonly<Record<string, string>> = { plaintiff: '原告', defendant: '被告' };

export const roleOptions = Object.entries(roleLabels).map(([value, label]) => ({ value, label }));

/** Our role as the case list writes it. */
export const roleListLabels: Readonly<Record<string, string>> = { plaintiff: '原告代理', defendant: '被告代理' };

export const statusLabels: Readonly<Record<string, string>> = { active: '办理中', closed: '已结案' };

export function labelOf(table: Readonly<Record<string, string>>, value: unknown): string {
  return typeof value === 'string' ? (table[value] ?? value) : '';
}

/** Case types that have a case-cause dictionary. */
export function hasCauseDictionary(caseType: string): caseType is 'civil' | 'criminal' | 'administrative' {
  return caseType === 'civil' || caseType === 'criminal' || caseType === 'administrative';
}

/** The key of the track map: case type + ":" + role. */
export const trackKey = (caseType: string, role: string): string => `${caseType}:${role}`;
