import { Button, Group, TextInput } from '@mantine/core';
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
  sentMessage: string;
  disabled?: boolean;
}

const resendSeconds = 60;

export function VerificationCodeField(props: VerificationCodeFieldProps) {
  const { session } = useServices();
  const [sending, setSending] = useState(false);
  const [secondsLeft, startCountdown] = useCountdown();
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
      const verificationId = await session.requestEmailCode(props.email, props.purpose);
      props.onSent(verificationId);
      startCountdown(resendSeconds);
      toast.success(props.sentMessage);
    } catch (error) {
      props.onError(errorText(error, '验证码发送失败，请重试'));
    } finally {
      setSendingBoth(false);
    }
  };

  const caption = sending ? '发送中…' : secondsLeft > 0 ? `${secondsLeft} 秒后重发` : '发送验证码';

  return (
    <Group gap="xs" align="flex-end" wrap="nowrap">
      <TextInput
        label="验证码"
        placeholder="邮件里的 6 位验证码"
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
  );
}
