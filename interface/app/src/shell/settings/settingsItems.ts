// The sections and items of the settings overlay, in navigation order.

export type SectionKey =
  | 'appearance'
  | 'account'
  | 'notify'
  | 'writing'
  | 'team'
  | 'docStyle'
  | 'templates'
  | 'recycle'
  | 'feedback'
  | 'about';

export const sections: ReadonlyArray<{ group: string; key: SectionKey; label: string }> = [
  { group: '个人', key: 'appearance', label: '外观' },
  { group: '个人', key: 'account', label: '账号' },
  { group: '个人', key: 'notify', label: '通知' },
  { group: '个人', key: 'writing', label: '写作偏好' },
  { group: '律所', key: 'team', label: '团队' },
  { group: '律所', key: 'docStyle', label: '导出样式' },
  { group: '律所', key: 'templates', label: '文书模板' },
  { group: '律所', key: 'recycle', label: '回收站' },
  { group: '应用', key: 'feedback', label: '反馈' },
  { group: '应用', key: 'about', label: '关于' },
];

/** Which control a row shows; rows of panels not built yet say so. */
export type ItemControl =
  | 'theme'
  | 'fontSize'
  | 'profileValue'
  | 'editProfile'
  | 'email'
  | 'tenant'
  | 'changePassword'
  | 'joinFirm'
  | 'signOut'
  | 'version'
  | 'environment'
  | 'recycleType'
  | 'notYet';

export interface SettingItem {
  section: SectionKey;
  block?: string;
  title: string;
  description: string;
  control: ItemControl;
  /** For profile rows: the member shown. */
  member?: 'name' | 'firm' | 'licenseNo' | 'phone' | 'title';
}

export const settingItems: readonly SettingItem[] = [
  { section: 'appearance', title: '主题', description: '跟随系统深浅色，或固定为浅色 / 深色', control: 'theme' },
  { section: 'appearance', title: '字体大小', description: '整页按比例缩放，与 App 三档一致', control: 'fontSize' },
  { section: 'account', block: '个人资料', title: '姓名', description: '', control: 'profileValue', member: 'name' },
  { section: 'account', block: '个人资料', title: '律所', description: '', control: 'profileValue', member: 'firm' },
  { section: 'account', block: '个人资料', title: '执业证号', description: '', control: 'profileValue', member: 'licenseNo' },
  { section: 'account', block: '个人资料', title: '手机', description: '', control: 'profileValue', member: 'phone' },
  { section: 'account', block: '个人资料', title: '职务', description: '', control: 'profileValue', member: 'title' },
  {
    section: 'account',
    block: '个人资料',
    title: '编辑资料',
    description: '姓名、律所、执业证号、手机、职务一次填好；姓名用于问候与文书署名',
    control: 'editProfile',
  },
  { section: 'account', title: '登录邮箱', description: '当前登录的账号', control: 'email' },
  {
    section: 'account',
    title: '所在律所',
    description: '案件、材料与文书都归属于所在的律所或团队；加入了多个的可以在这里切换，切换后重新加载',
    control: 'tenant',
  },
  { section: 'account', title: '修改密码', description: '邮箱验证码验证后设置新密码', control: 'changePassword' },
  { section: 'account', title: '加入律所', description: '输入律所发来的邀请码，加入后共享案件与材料', control: 'joinFirm' },
  { section: 'account', title: '退出登录', description: '清除本机登录态；本机登记的文件夹与文件不受影响', control: 'signOut' },
  { section: 'notify', title: '邮件通知', description: '邮件期限提醒 · 邮件办案日报', control: 'notYet' },
  { section: 'notify', title: '通知中心', description: '期限提醒、办案日报与系统消息在左侧导航栏的「通知」里查看', control: 'notYet' },
  { section: 'writing', title: '写作偏好', description: '语气 · 篇幅 · 风格备注 · 记忆条目 · 记忆候选', control: 'notYet' },
  { section: 'docStyle', title: '导出样式', description: '版式模板 · 字体字号 · 律所抬头与标志 · 落款；对导出的 Word / PDF 生效', control: 'notYet' },
  { section: 'team', title: '团队', description: '律所成员与邀请 · 角色 · 团队名', control: 'notYet' },
  { section: 'templates', title: '文书模板', description: '派生本所模板 · 启用 / 退役 · 字段覆盖', control: 'notYet' },
  { section: 'recycle', block: '恢复删除的案件、工作区、文书、材料与当事人', title: '类型', description: '删除的内容保留在回收站，恢复后回到原来的案件或工作区', control: 'recycleType' },
  { section: 'feedback', title: '反馈', description: '提交问题与建议 · 我的反馈处理状态', control: 'notYet' },
  { section: 'about', title: 'Tavio · 桌面端', description: '内容由 AI 生成，仅供执业参考；本机文件不会上传', control: 'version' },
  { section: 'about', title: '软件更新', description: '有新版本时一键下载安装，重启即生效，不用重新下载安装包', control: 'notYet' },
  { section: 'about', title: '数据所在', description: '案件、材料、文书与问答保存在哪里', control: 'environment' },
];

export interface ItemGroup {
  title: string | null;
  items: SettingItem[];
}

function groupByBlock(items: readonly SettingItem[], fallbackTitle: (item: SettingItem) => string | null): ItemGroup[] {
  const groups: ItemGroup[] = [];
  const byKey = new Map<string, ItemGroup>();
  for (const item of items) {
    const key = `${item.section}\u0000${item.block ?? ''}`;
    let group = byKey.get(key);
    if (!group) {
      group = { title: item.block ?? fallbackTitle(item), items: [] };
      byKey.set(key, group);
      groups.push(group);
    }
    group.items.push(item);
  }
  return groups;
}

/** A section's items grouped by block, in the order each block first occurs. */
export function sectionGroups(section: SectionKey): ItemGroup[] {
  return groupByBlock(
    settingItems.filter((item) => item.section === section),
    () => null,
  );
}

/** Items whose title or description contains the query, grouped by section and block. */
export function searchGroups(query: string): ItemGroup[] {
  const needle = query.trim().toLowerCase();
  const hits = sections.flatMap((s) =>
    settingItems.filter(
      (item) => item.section === s.key && (item.title.toLowerCase().includes(needle) || item.description.toLowerCase().includes(needle)),
    ),
  );
  return groupByBlock(hits, (item) => sections.find((s) => s.key === item.section)?.label ?? null);
}

/** Where the data lives: the service on this computer, a test service (an address with "test."), or the cloud. */
export function environmentLabel(baseUrl: string, desktopBaseUrl: string, pageOrigin: string = globalThis.location?.origin ?? ''): string {
  const address = baseUrl || desktopBaseUrl;
  if (/^https?:\/\/(127\.|localhost|\[::1\])/.test(baseUrl || pageOrigin || desktopBaseUrl)) return '本机服务';
  return address.includes('test.') ? '测试环境' : '云端服务';
}
