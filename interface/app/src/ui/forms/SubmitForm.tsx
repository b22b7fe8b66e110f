import type { FormEvent, KeyboardEvent, ReactNode } from 'react';
import { decideEnter } from './enterKey';

export interface SubmitFormProps {
  onSubmit: () => void;
  /** While true, neither Enter nor the submit button submits. */
  disabled?: boolean;
  children: ReactNode;
  className?: string;
}

/** A form that submits through its own button or Enter, never through the browser's validation. */
export function SubmitForm({ onSubmit, disabled = false, children, className }: SubmitFormProps) {
  const submit = () => {
    if (!disabled) onSubmit();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLFormElement>) => {
    const decision = decideEnter({
      key: event.key,
      metaKey: event.metaKey,
      ctrlKey: event.ctrlKey,
      isComposing: event.nativeEvent.isComposing,
      keyCode: event.keyCode,
      target: event.target,
    });
    if (decision === 'ignore') return;
    event.preventDefault();
    if (decision === 'submit') submit();
  };
  const onFormSubmit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    submit();
  };
  return (
    <form noValidate onSubmit={onFormSubmit} onKeyDown={onKeyDown} className={className}>
      {children}
    </form>
  );
}
