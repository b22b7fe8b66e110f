import { Alert, Button, Group, Modal, Stack } from '@mantine/core';
import type { ReactNode } from 'react';
import { SubmitForm } from '../forms/SubmitForm';

export interface FormDialogProps {
  opened: boolean;
  onClose: () => void;
  title: ReactNode;
  /** While busy the dialog cannot be closed and the primary button shows `busyLabel`. */
  busy: boolean;
  canSubmit: boolean;
  onSubmit: () => void;
  error?: string | null;
  submitLabel?: string;
  busyLabel?: string;
  /** Above the fields, e.g. the voice bar of a dictated form. */
  top?: ReactNode;
  size?: string;
  children: ReactNode;
}

/** A dialog around one form: "取消" and the primary button, Enter submits, the error inside. */
export function FormDialog({
  opened,
  onClose,
  title,
  busy,
  canSubmit,
  onSubmit,
  error = null,
  submitLabel = '保存',
  busyLabel = '保存中…',
  top,
  size,
  children,
}: FormDialogProps) {
  const close = () => {
    if (!busy) onClose();
  };
  const enabled = canSubmit && !busy;
  return (
    <Modal
      opened={opened}
      onClose={close}
      title={title}
      size={size}
      closeOnClickOutside={!busy}
      closeOnEscape={!busy}
      withCloseButton={!busy}
      closeButtonProps={{ 'aria-label': '关闭' }}
      centered
    >
      <SubmitForm onSubmit={onSubmit} disabled={!enabled}>
        <Stack gap="sm">
          {top}
          {children}
          {error && (
            <Alert color="red" variant="light" role="alert" py="xs">
              {error}
            </Alert>
          )}
          <Group justify="flex-end" gap="sm" mt="xs">
            <Button variant="default" onClick={close} disabled={busy}>
              取消
            </Button>
            <Button type="submit" disabled={!enabled}>
              {busy ? busyLabel : submitLabel}
            </Button>
          </Group>
        </Stack>
      </SubmitForm>
    </Modal>
  );
}
