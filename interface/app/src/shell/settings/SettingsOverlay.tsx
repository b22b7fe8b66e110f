import { Button, NavLink, SegmentedControl, Select, Stack, Text, TextInput, Title } from '@mantine/core';
import { IconArrowLeft, IconSearch } from '@tabler/icons-react';
import { useEffect, useState } from 'react';
import { ChangePasswordDialog } from '../../auth/dialogs/ChangePasswordDialog';
import { EditProfileDialog } from '../../auth/dialogs/EditProfileDialog';
import { JoinFirmDialog } from '../../auth/dialogs/JoinFirmDialog';
import {
  fontSizeChoices,
  setFontSizePreference,
  setThemePreference,
  themeChoices,
  usePreferences,
  type FontSizeChoice,
  type ThemeChoice,
} from '../../ui/theme/preferences';
import { desktopServiceBaseUrl, invoke, isDesktop, serviceBaseUrl } from '../../host';
import { useServices } from '../../session/services';
import { useSession } from '../../session/useSession';
import { environmentLabel, searchGroups, sectionGroups, sections, type ItemGroup, type SectionKey, type SettingItem } from './settingsItems';
import { RecycleBinList, RecycleTypeSelect } from './RecycleBin';
import './settings.css';

type OpenDialog = 'profile' | 'password' | 'join' | null;

export interface SettingsOverlayProps {
  onClose: () => void;
  /** The section to open on (from the palette); appearance otherwise. */
  initialSection?: string | null;
  signingOut: boolean;
  onSignOut: () => void;
}

export function SettingsOverlay({ onClose, initialSection, signingOut, onSignOut }: SettingsOverlayProps) {
  const [section, setSection] = useState<SectionKey>(() => sections.find((s) => s.key === initialSection)?.key ?? 'appearance');
  const [search, setSearch] = useState('');
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [recycleType, setRecycleType] = useState('all');
  const query = search.trim();
  const groups: ItemGroup[] = query ? searchGroups(query) : sectionGroups(section);
  const heading = query ? `搜索「${query}」` : (sections.find((s) => s.key === section)?.label ?? '');

  return (
    <div className="settings-overlay" role="region" aria-label="设置">
      <aside className="settings-side" data-window-drag="">
        <div className="settings-drag-strip" data-drag-strip="" />
        <Button variant="subtle" color="gray" leftSection={<IconArrowLeft size={16} />} onClick={onClose} justify="flex-start">
          返回应用
        </Button>
        <TextInput
          placeholder="搜索设置…"
          aria-label="搜索设置"
          leftSection={<IconSearch size={16} />}
          value={search}
          onChange={(event) => setSearch(event.currentTarget.value)}
          my="sm"
        />
        {['个人', '律所', '应用'].map((group) => (
          <div key={group} className="settings-nav-group">
            <Text size="xs" c="dimmed" fw={600} px="sm" py={4}>
              {group}
            </Text>
            {sections
              .filter((s) => s.group === group)
              .map((s) => (
                <NavLink
                  key={s.key}
                  component="button"
                  aria-current={!query && section === s.key ? 'page' : undefined}
                  label={s.label}
                  active={!query && section === s.key}
                  onClick={() => {
                    setSection(s.key);
                    setSearch('');
                  }}
                />
              ))}
          </div>
        ))}
      </aside>
      <main className="settings-main">
        <Title order={3} mb="md">
          {heading}
        </Title>
        {groups.length === 0 && <Text c="dimmed">没有匹配的设置项</Text>}
        <Stack gap="lg">
          {groups.map((group, index) => (
            <section key={`${group.title ?? ''}-${index}`} className="settings-group">
              {group.title && (
                <Text fw={600} size="sm" mb={6}>
                  {group.title}
                </Text>
              )}
              <div className="settings-rows">
                {group.items.map((item) => (
                  <div key={`${item.section}-${item.title}`} className="settings-row">
                    <div className="settings-row-text">
                      <Text size="sm" fw={500}>
                        {item.title}
                      </Text>
                      {item.description && (
                        <Text size="xs" c="dimmed">
                          {item.description}
                        </Text>
                      )}
                    </div>
                    <div className="settings-row-control">
                      {item.control === 'recycleType' ? (
                        <RecycleTypeSelect value={recycleType} onChange={setRecycleType} />
                      ) : (
                        <ItemControlView item={item} openDialog={setDialog} signingOut={signingOut} onSignOut={onSignOut} />
                      )}
                    </div>
                  </div>
                ))}
              </div>
            </section>
          ))}
          {groups.some((group) => group.items.some((item) => item.control === 'recycleType')) && <RecycleBinList type={recycleType} />}
        </Stack>
      </main>
      <EditProfileDialog opened={dialog === 'profile'} onClose={() => setDialog(null)} />
      <ChangePasswordDialog opened={dialog === 'password'} onClose={() => setDialog(null)} />
      <JoinFirmDialog opened={dialog === 'join'} onClose={() => setDialog(null)} />
    </div>
  );
}

interface ControlProps {
  item: SettingItem;
  openDialog: (dialog: OpenDialog) => void;
  signingOut: boolean;
  onSignOut: () => void;
}

function ItemControlView({ item, openDialog, signingOut, onSignOut }: ControlProps) {
  const session = useSession();
  const preferences = usePreferences();
  switch (item.control) {
    case 'theme':
      return (
        <SegmentedControl
          aria-label="主题"
          value={preferences.theme}
          data={themeChoices.map((c) => ({ value: c.value, label: c.label }))}
          onChange={(value) => setThemePreference(value as ThemeChoice)}
        />
      );
    case 'fontSize':
      return (
        <SegmentedControl
          aria-label="字体大小"
          value={preferences.fontSize}
          data={fontSizeChoices.map((c) => ({ value: c.value, label: c.label }))}
          onChange={(value) => setFontSizePreference(value as FontSizeChoice)}
        />
      );
    case 'profileValue': {
      const value = item.member ? session.user?.profile[item.member]?.trim() : '';
      return (
        <Text size="sm" c={value ? undefined : 'dimmed'}>
          {value || '未填写'}
        </Text>
      );
    }
    case 'editProfile':
      return (
        <Button variant="default" size="xs" onClick={() => openDialog('profile')}>
          编辑…
        </Button>
      );
    case 'email':
      return <Text size="sm">{session.record.email ?? '—'}</Text>;
    case 'tenant':
      return <TenantSwitcher />;
    case 'changePassword':
      return (
        <Button variant="default" size="xs" disabled={!session.record.email} onClick={() => openDialog('password')}>
          修改…
        </Button>
      );
    case 'joinFirm':
      return (
        <Button variant="default" size="xs" onClick={() => openDialog('join')}>
          输入邀请码…
        </Button>
      );
    case 'signOut':
      return (
        <Button color="red" size="xs" disabled={signingOut} onClick={onSignOut}>
          {signingOut ? '正在退出…' : '退出登录'}
        </Button>
      );
    case 'version':
      return <AppVersion />;
    case 'environment':
      return <Text size="sm">{environmentLabel(serviceBaseUrl(), desktopServiceBaseUrl())}</Text>;
    case 'recycleType':
      return null;
    case 'notYet':
      return (
        <Text size="xs" c="dimmed">
          尚未开放
        </Text>
      );
  }
}

function TenantSwitcher() {
  const { session: store } = useServices();
  const session = useSession();
  useEffect(() => {
    void store.myTenantList();
    void store.currentTenantName();
  }, [store]);
  const tenants = session.tenants ?? [];
  if (tenants.length > 1) {
    return (
      <Select
        aria-label="所在律所"
        allowDeselect={false}
        value={session.record.tenantId}
        data={tenants.map((t) => ({ value: t.id, label: t.type === 'personal' ? `${t.name}（个人空间）` : t.name }))}
        onChange={(value) => {
          if (value) store.switchTenant(value);
        }}
        w={220}
      />
    );
  }
  if (!session.record.tenantId) return <Text size="sm">未加入律所</Text>;
  return <Text size="sm">{session.tenantName ?? '—'}</Text>;
}

function AppVersion() {
  const [version, setVersion] = useState(__TAVIO_VERSION__);
  useEffect(() => {
    if (!isDesktop()) return undefined;
    let live = true;
    invoke('plugin:app|version')
      .then((answer) => {
        if (live && typeof answer === 'string' && answer) setVersion(answer);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return <Text size="sm">v{version}</Text>;
}
