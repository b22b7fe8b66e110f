import { Alert, Button, Group, Modal, Stack, Text } from '@mantine/core';

export interface ConfirmDialogProps {
  opened: boolean;
  title: string;
  text: string;
  confirmLabel: string;
  /** Shown on the confirm button while running; the dialog cannot be dismissed then. */
  busyLabel?: string;
  busy: boolean;
  error?: string | null;
  danger?: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

/** A dialog asking to confirm one action; it closes itself only through `onClose`. */
export function ConfirmDialog({ opened, title, text, confirmLabel, busyLabel, busy, error = null, danger = true, onConfirm, onClose }: ConfirmDialogProps) {
  const close = () => {
    if (!busy) onClose();
  };
  return (
    <Modal
      opened={opened}
      onClose={close}
      title={title}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
      closeButtonProps={{ 'aria-label': '关闭' }}
      centered
    >
      <Stack gap="md">
        <Text size="sm">{text}</Text>
        {error && (
          <Alert color="red" variant="light" role="alert" py="xs">
            {error}
          </Alert>
        )}
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={close} disabled={busy}>
            取消
          </Button>
          <Button color={danger ? 'red' : undefined} onClick={onConfirm} disabled={busy}>
            {busy && busyLabel ? busyLabel : confirmLabel}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
