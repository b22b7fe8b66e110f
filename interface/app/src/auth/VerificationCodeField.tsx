import { Button, Group, Stack, Text, TextInput } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { toast } from '../ui/toasts/toasts';
import { useServices } from '../session/services';
import type { EmailCodePurpose } from '../session/types';
import { useCountdown } from './useCountdown';

export interface VerificationCodeFieldProps {
  email: string;
  purpose: EmailCodePurpose;
  code: string;
  onCodeChange: (code: string) => void;
  /** Receives the verification id of every successful send; the latest one is submitted. */
  onSent: (verificationId: string) => void;
  /** Reports a failed send to the form's error line. */
  onError: (message: string) => void;
  onSendingChange?: (sending: boolean) => void;
  /** The confirmation when the code went out by e-mail. */
  sentMessage: string;
  disabled?: boolean;
}

const resendSeconds = 60;

const consoleLabels: Record<EmailCodePurpose, string> = { registration: '注册验证码', password: '密码验证码' };

/** Where to find a code the local service printed instead of mailing it. */
export function consoleCodeHint(purpose: EmailCodePurpose): string {
  return `本机服务不发送邮件：验证码已打印在运行本机服务（make run）的终端窗口里，形如「[${consoleLabels[purpose]}] 邮箱: 123456」`;
}

export function VerificationCodeField(props: VerificationCodeFieldProps) {
  const { session } = useServices();
  const [sending, setSending] = useState(false);
  const [secondsLeft, startCountdown] = useCountdown();
  const [consoleHint, setConsoleHint] = useState(false);
  const { disabled = false } = props;
  const canSend = !disabled && !sending && secondsLeft === 0 && props.email.trim().includes('@');

  const setSendingBoth = (value: boolean) => {
    setSending(value);
    props.onSendingChange?.(value);
  };

  const send = async () => {
    if (!canSend) return;
    setSendingBoth(true);
    try {
      const sent = await session.requestEmailCode(props.email, props.purpose);
      props.onSent(sent.verificationId);
      startCountdown(resendSeconds);
      setConsoleHint(sent.delivery === 'console');
      toast.success(sent.delivery === 'console' ? '验证码已生成，请到终端窗口查看' : props.sentMessage);
    } catch (error) {
      props.onError(errorText(error, '验证码发送失败，请重试'));
    } finally {
      setSendingBoth(false);
    }
  };

  const caption = sending ? '发送中…' : secondsLeft > 0 ? `${secondsLeft} 秒后重发` : '发送验证码';

  return (
    <Stack gap={4}>
      <Group gap="xs" align="flex-end" wrap="nowrap">
        <TextInput
          label="验证码"
          placeholder="6 位验证码"
          inputMode="numeric"
          autoComplete="one-time-code"
          value={props.code}
          onChange={(event) => props.onCodeChange(event.currentTarget.value)}
          disabled={disabled}
          style={{ flex: 1 }}
        />
        <Button variant="default" onClick={() => void send()} disabled={!canSend} miw={112}>
          {caption}
        </Button>
      </Group>
      {consoleHint && (
        <Text size="xs" c="dimmed" role="status">
          {consoleCodeHint(props.purpose)}
        </Text>
      )}
    </Stack>
  );
}
