import { Avatar, Group, Menu, Stack, Text, Tooltip, UnstyledButton } from '@mantine/core';
import { IconLogout, IconMessageReport, IconSettings } from '@tabler/icons-react';
import { displayName } from '../session/displayName';
import { useSession } from '../session/useSession';
import type { SessionState } from '../session/sessionStore';
import { shortcutLabel } from '../ui/shortcutLabel';

/** The letter in the avatar: of the display name, else of the e-mail, else of the product name. */
export function avatarLetter(session: SessionState): string {
  const source = displayName(session.user?.profile, session.record.email) ?? session.record.email ?? 'Tavio';
  return (Array.from(source)[0] ?? 'T').toUpperCase();
}

/** The line under the name: e-mail (when a name is shown above it) and the firm. */
export function accountLine(session: SessionState): string {
  const profile = session.user?.profile;
  const firm = profile?.firm?.trim() || (session.record.tenantId ? (session.tenantName ?? '—') : '未加入律所');
  return profile?.name?.trim() && session.record.email ? `${session.record.email} · ${firm}` : firm;
}

export interface AccountMenuProps {
  signingOut: boolean;
  onSettings: () => void;
  onFeedback: () => void;
  onSignOut: () => void;
}

export function AccountMenu({ signingOut, onSettings, onFeedback, onSignOut }: AccountMenuProps) {
  const session = useSession();
  const email = session.record.email;
  const name = displayName(session.user?.profile, email) ?? email ?? '未登录';
  const letter = avatarLetter(session);

  return (
    <Menu position="right-end" offset={14} width={260} withinPortal>
      <Menu.Target>
        <Tooltip label={email ?? '账号'} position="right">
          <UnstyledButton className="rail-account" aria-label="账号菜单">
            <Avatar size={32} radius="xl" color="brand" variant="filled">
              {letter}
            </Avatar>
          </UnstyledButton>
        </Tooltip>
      </Menu.Target>
      <Menu.Dropdown>
        <Group gap="sm" p="xs" wrap="nowrap">
          <Avatar size={36} radius="xl" color="brand" variant="filled">
            {letter}
          </Avatar>
          <Stack gap={0} style={{ minWidth: 0 }}>
            <Text fw={600} size="sm" truncate>
              {name}
            </Text>
            <Text size="xs" c="dimmed" truncate>
              {accountLine(session)}
            </Text>
          </Stack>
        </Group>
        <Menu.Divider />
        <Menu.Item leftSection={<IconSettings size={16} />} rightSection={<Text size="xs" c="dimmed">{shortcutLabel(',')}</Text>} onClick={onSettings}>
          设置…
        </Menu.Item>
        <Menu.Item leftSection={<IconMessageReport size={16} />} onClick={onFeedback}>
          反馈…
        </Menu.Item>
        <Menu.Divider />
        <Menu.Item
          color="red"
          leftSection={<IconLogout size={16} />}
          disabled={signingOut}
          closeMenuOnClick={false}
          onClick={onSignOut}
        >
          {signingOut ? '正在退出…' : '退出登录'}
        </Menu.Item>
      </Menu.Dropdown>
    </Menu>
  );
}
