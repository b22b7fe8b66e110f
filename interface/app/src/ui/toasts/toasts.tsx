import { Button, Group, Text } from '@mantine/core';
import { Notifications, notifications } from '@mantine/notifications';
import { useEffect } from 'react';

// The one toaster of the interface and the four ways to raise a toast.

export interface ToastAction {
  label: string;
  handler: () => void;
}

type Tone = 'success' | 'info' | 'warn' | 'error';

const toneColor: Record<Tone, string> = { success: 'teal', info: 'brand', warn: 'orange', error: 'red' };

let mountedToasters = 0;
let toastCounter = 0;

export function Toaster() {
  useEffect(() => {
    mountedToasters += 1;
    return () => {
      mountedToasters -= 1;
    };
  }, []);
  return <Notifications id="tavio-app-toaster" position="bottom-right" limit={5} zIndex={1000} />;
}

function show(tone: Tone, message: string, action?: ToastAction): string | null {
  if (mountedToasters === 0) {
    console.warn(`toast 在 Toaster 挂载前被调用，消息被丢弃：${message}`);
    return null;
  }
  toastCounter += 1;
  const id = `tavio-toast-${toastCounter}`;
  const lasting = tone === 'warn' || tone === 'error';
  const body = action ? (
    <Group gap="sm" wrap="nowrap" justify="space-between">
      <Text size="sm">{message}</Text>
      <Button
        size="compact-xs"
        variant="light"
        onClick={() => {
          action.handler();
          notifications.hide(id);
        }}
      >
        {action.label}
      </Button>
    </Group>
  ) : (
    message
  );
  notifications.show({
    id,
    message: body,
    color: toneColor[tone],
    autoClose: lasting ? false : 4000,
    withCloseButton: lasting,
    closeButtonProps: { 'aria-label': '关闭', title: '关闭' },
    'data-tone': tone,
  });
  return id;
}

export const toast = {
  success: (message: string, action?: ToastAction) => show('success', message, action),
  info: (message: string, action?: ToastAction) => show('info', message, action),
  warn: (message: string, action?: ToastAction) => show('warn', message, action),
  error: (message: string, action?: ToastAction) => show('error', message, action),
};
