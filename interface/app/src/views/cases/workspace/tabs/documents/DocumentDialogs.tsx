import { Button, Group, Modal, Stack, Text, TextInput, Textarea } from '@mantine/core';
import { useEffect, useState, type KeyboardEvent } from 'react';

interface InstructionDialogProps {
  opened: boolean;
  title: string;
  hint: string;
  placeholder: string;
  confirmLabel: string;
  required: boolean;
  busy: boolean;
  onSubmit: (text: string) => void;
  onClose: () => void;
}

/** The redraft and revise dialogs: a four-line request and a confirm button. */
export function InstructionDialog({ opened, title, hint, placeholder, confirmLabel, required, busy, onSubmit, onClose }: InstructionDialogProps) {
  const [text, setText] = useState('');
  useEffect(() => {
    if (opened) setText('');
  }, [opened]);
  const canSubmit = !busy && (!required || text.trim() !== '');
  const submit = () => canSubmit && onSubmit(text.trim());
  const keys = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && (event.metaKey || event.ctrlKey) && !event.nativeEvent.isComposing) {
      event.preventDefault();
      submit();
    }
  };
  return (
    <Modal opened={opened} onClose={() => !busy && onClose()} title={title} centered closeButtonProps={{ 'aria-label': '关闭' }}>
      <Stack gap="sm">
        <Text size="sm" c="dimmed">
          {hint}
        </Text>
        <Textarea aria-label={title} placeholder={placeholder} minRows={4} maxRows={4} autosize value={text} onChange={(e) => setText(e.currentTarget.value)} onKeyDown={keys} data-autofocus />
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={onClose} disabled={busy}>
            取消
          </Button>
          <Button onClick={submit} disabled={!canSubmit} title="⌘/Ctrl+Enter 提交">
            {busy ? '提交中…' : confirmLabel}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}

export function RenameDialog({ opened, initial, busy, onSubmit, onClose }: { opened: boolean; initial: string; busy: boolean; onSubmit: (title: string) => void; onClose: () => void }) {
  const [title, setTitle] = useState(initial);
  useEffect(() => {
    if (opened) setTitle(initial);
  }, [opened, initial]);
  const canSave = !busy && title.trim() !== '';
  return (
    <Modal opened={opened} onClose={() => !busy && onClose()} title="重命名文书" centered closeButtonProps={{ 'aria-label': '关闭' }}>
      <Stack gap="sm">
        <TextInput
          label="文书标题"
          value={title}
          onChange={(e) => setTitle(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && !e.nativeEvent.isComposing && canSave) onSubmit(title.trim());
          }}
          data-autofocus
        />
        <Group justify="flex-end" gap="sm">
          <Button variant="default" onClick={onClose} disabled={busy}>
            取消
          </Button>
          <Button onClick={() => canSave && onSubmit(title.trim())} disabled={!canSave}>
            {busy ? '保存中…' : '保存'}
          </Button>
        </Group>
      </Stack>
    </Modal>
  );
}
