import { profileMembers, type UserProfile } from '../../session/types';

export const profileFields: ReadonlyArray<{ member: (typeof profileMembers)[number]; label: string; placeholder: string }> = [
  { member: 'name', label: '姓名', placeholder: '如：张三' },
  { member: 'firm', label: '律所', placeholder: '如：某某律师事务所' },
  { member: 'licenseNo', label: '执业证号', placeholder: '17 位执业证号' },
  { member: 'phone', label: '手机', placeholder: '用于案件联系' },
  { member: 'title', label: '职务', placeholder: '如：合伙人 / 执业律师' },
];

export const profileValueLimit = 100;

/**
 * The members to send: filled in, trimmed, and different from what is stored.
 * A cleared field sends nothing, so a stored value cannot be removed here.
 */
export function profileChanges(current: UserProfile, values: UserProfile): UserProfile {
  const changes: UserProfile = {};
  for (const member of profileMembers) {
    const value = values[member]?.trim() ?? '';
    if (value !== '' && value !== (current[member] ?? '')) changes[member] = value;
  }
  return changes;
}

export function profileTooLong(values: UserProfile): boolean {
  return profileMembers.some((member) => Array.from(values[member]?.trim() ?? '').length > profileValueLimit);
}
