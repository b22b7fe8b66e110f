import { useEffect, useRef } from 'react';
import { useFrame } from './FrameContext';

export type IntentHandlers = Record<string, (payload: unknown) => void>;

/**
 * Runs the handler for an intent sent to `view` whose action it knows, once; intents for
 * other actions stay for the component that handles them (the view and its overlay share a view id).
 */
export function useViewIntent(view: string, handlers: IntentHandlers): void {
  const { intent, consumeIntent } = useFrame();
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    if (!intent || intent.view !== view) return;
    const handler = latest.current[intent.action];
    if (!handler) return;
    consumeIntent(intent.serial);
    handler(intent.payload);
  }, [intent, view, consumeIntent]);
}
