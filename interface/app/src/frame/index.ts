// The frame as views see it: where they are, how to go elsewhere, the shared case snapshot,
// the session and service client, and the toasts. Views import from here, never from the shell.
export { ChatPane, useConversationList, usePaneSelection, type Conversation, type PaneSelection, type ReferenceMaterial } from './chat';
export { emptySnapshot, type CaseListItem, type CaseSnapshot } from './cases/snapshot';
export { ContextPane, type ContextPaneProps } from './ContextPane';
export { FrameContext, useFrame, type FrameApi, type OpenCase } from './FrameContext';
export type { OpenTarget } from './openTarget';
export { useViewIntent, type IntentHandlers } from './useViewIntent';
export { lazyNamed, type ViewAction, type ViewDefinition, type ViewIntent } from './viewDefinition';
export { useServices } from '../session/services';
export { useSession } from '../session/useSession';
export { toast } from '../ui/toasts/toasts';
