import { Button, Group, Modal, Select, Stack, Text, Textarea } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { SubmitForm } from '../../ui/forms/SubmitForm';
import { shortcutLabel } from '../../ui/shortcutLabel';
import { toast } from '../../ui/toasts/toasts';
import { useServices } from '../../session/services';

const categories = [
  { value: 'bug', label: '问题反馈' },
  { value: 'suggestion', label: '功能建议' },
  { value: 'content', label: '内容纠错' },
  { value: 'other', label: '其他' },
];

const textLimit = 2000;

export interface FeedbackDialogProps {
  opened: boolean;
  onClose: () => void;
  /** The page the feedback was written from, attached to help locate it. */
  pageRef: string | null;
  /** The page as the user knows it ("工作区", a case's name), shown in the dialog. */
  pageLabel: string | null;
}

export function FeedbackDialog(props: FeedbackDialogProps) {
  return <FeedbackForm key={String(props.opened)} {...props} />;
}

function FeedbackForm({ opened, onClose, pageRef, pageLabel }: FeedbackDialogProps) {
  const { api } = useServices();
  const [category, setCategory] = useState('suggestion');
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const close = () => {
    if (!busy) onClose();
  };

  const submit = async () => {
    const trimmed = text.trim();
    if (!trimmed) {
      setError('请写下你遇到的问题或建议');
      return;
    }
    setError(null);
    setBusy(true);
    try {
      await api.main.feedback.create({ category, text: trimmed, pageRef: pageRef ?? '' });
      toast.success('反馈已提交，感谢');
      setBusy(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, '提交失败，请稍后重试'));
      setBusy(false);
    }
  };

  const line = `问题、建议或内容纠错都可以写在这里${pageLabel ? `；会附上当前页面「${pageLabel}」便于定位` : ''}。`;
  return (
    <Modal opened={opened} onClose={close} title="反馈" closeOnClickOutside={!busy} closeOnEscape={!busy} centered>
      <SubmitForm onSubmit={() => void submit()} disabled={busy}>
        <Stack gap="md">
          <Text size="sm" c="dimmed">
            {line}
          </Text>
          <Select
            label="类别"
            aria-label="反馈类别"
            data={categories}
            value={category}
            allowDeselect={false}
            onChange={(value) => value && setCategory(value)}
            disabled={busy}
          />
          <Textarea
            label="内容"
            placeholder="发生了什么、你期望的结果是什么…"
            autosize
            minRows={4}
            maxRows={10}
            maxLength={textLimit}
            value={text}
            onChange={(event) => setText(event.currentTarget.value)}
            description={`${text.length}/${textLimit}`}
            inputWrapperOrder={['label', 'input', 'description', 'error']}
            error={error}
            disabled={busy}
            data-autofocus
          />
          <Group justify="flex-end" gap="sm">
            <Button variant="default" onClick={close} disabled={busy}>
              取消
            </Button>
            <Button type="submit" disabled={busy} title={`${shortcutLabel('Enter')} 提交`}>
              {busy ? '提交中…' : '提交'}
            </Button>
          </Group>
        </Stack>
      </SubmitForm>
    </Modal>
  );
}
