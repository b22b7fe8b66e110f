import { errorText } from '@tavio/norvel-api';
import { useState } from 'react';
import { passwordProblem } from './rules';

export type NewPasswordRequest = (verificationId: string, code: string, password: string) => Promise<void>;

/**
 * The state of a form that proves the address with an e-mailed code and sets a
 * new password (registration, reset, change), with props for its two parts.
 */
export function useNewPasswordForm(failureText: string) {
  const [verificationId, setVerificationId] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [sending, setSending] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ready = verificationId !== null && code.trim() !== '' && password !== '' && confirmation !== '' && !busy && !sending;

  /**
   * Checks the passwords, then sends the request. True once it succeeded; the
   * form stays busy then, as it is usually about to go away.
   */
  const submit = async (request: NewPasswordRequest): Promise<boolean> => {
    if (verificationId === null) return false;
    const problem = passwordProblem(password, confirmation);
    if (problem) {
      setError(problem);
      return false;
    }
    setError(null);
    setBusy(true);
    try {
      await request(verificationId, code, password);
      return true;
    } catch (failure) {
      setError(errorText(failure, failureText));
      setBusy(false);
      return false;
    }
  };

  return {
    codeSent: verificationId !== null,
    busy,
    setBusy,
    error,
    ready,
    submit,
    codeFieldProps: {
      code,
      onCodeChange: setCode,
      onSent: (id: string) => {
        setVerificationId(id);
        setError(null);
      },
      onError: setError,
      onSendingChange: setSending,
      disabled: busy,
    },
    passwordFieldsProps: {
      password,
      confirmation,
      onPasswordChange: setPassword,
      onConfirmationChange: setConfirmation,
    },
  };
}
