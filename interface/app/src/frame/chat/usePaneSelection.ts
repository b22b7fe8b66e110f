import { useCallback, useRef, useState } from 'react';
import type { Conversation } from './chatTypes';

/**
 * Which conversation a chat pane shows: a draft (no conversation yet) or an existing one. The
 * pane is rebuilt whenever `key` changes; a draft that creates its conversation on the first
 * send keeps its key, so the pane keeps its state.
 */
export type PaneSelection = { kind: 'draft'; key: string } | { kind: 'existing'; id: string; key: string };

export function usePaneSelection(upsert: (conversation: Conversation, created: boolean) => void) {
  const drafts = useRef(0);
  const [selection, setSelection] = useState<PaneSelection>({ kind: 'draft', key: 'draft-0' });

  const newDraft = useCallback(() => {
    drafts.current += 1;
    setSelection({ kind: 'draft', key: `draft-${drafts.current}` });
  }, []);

  const open = useCallback((id: string) => setSelection({ kind: 'existing', id, key: id }), []);

  const onConversationChanged = useCallback(
    (conversation: Conversation, created: boolean) => {
      upsert(conversation, created);
      if (created) setSelection((s) => (s.kind === 'draft' ? { kind: 'existing', id: conversation.id, key: s.key } : s));
    },
    [upsert],
  );

  return { selection, selectedId: selection.kind === 'existing' ? selection.id : null, newDraft, open, onConversationChanged };
}
