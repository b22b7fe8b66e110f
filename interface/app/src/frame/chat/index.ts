// The chat pane shared by the "AI 问答" page and the case workspace: thread, composer,
// citations and references, with the conversation list and the pane's selection.
export { ChatPane, type ReferenceMaterial } from './ChatPane';
export type { Conversation } from './chatTypes';
export { useConversationList } from './useConversationList';
export { usePaneSelection, type PaneSelection } from './usePaneSelection';
