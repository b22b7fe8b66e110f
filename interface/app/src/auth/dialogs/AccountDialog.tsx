import { Button, Group, Modal, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import { SubmitForm } from '../../ui/forms/SubmitForm';
import { FormError } from '../FormError';

export interface AccountDialogProps {
  opened: boolean;
  onClose: () => void;
  title: string;
  line: string;
  busy: boolean;
  canSubmit: boolean;
  submitLabel: string;
  busyLabel: string;
  error: string | null;
  onSubmit: () => void;
  children: ReactNode;
}

/** The frame of the account dialogs: cannot be closed while its request runs. */
export function AccountDialog(props: AccountDialogProps) {
  const close = () => {
    if (!props.busy) props.onClose();
  };
  return (
    <Modal
      opened={props.opened}
      onClose={close}
      title={props.title}
      closeOnClickOutside={!props.busy}
      closeOnEscape={!props.busy}
      withCloseButton={!props.busy}
      closeButtonProps={{ 'aria-label': '关闭' }}
      centered
    >
      <SubmitForm onSubmit={props.onSubmit} disabled={!props.canSubmit}>
        <Stack gap="md">
          <Text size="sm" c="dimmed">
            {props.line}
          </Text>
          {props.children}
          <FormError error={props.error} />
          <Group justify="flex-end" gap="sm">
            <Button variant="default" onClick={close} disabled={props.busy}>
              取消
            </Button>
            <Button type="submit" disabled={!props.canSubmit}>
              {props.busy ? props.busyLabel : props.submitLabel}
            </Button>
          </Group>
        </Stack>
      </SubmitForm>
    </Modal>
  );
}
