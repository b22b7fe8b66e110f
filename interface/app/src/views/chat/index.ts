import { IconMessageChatbot } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const chatView: ViewDefinition = {
  id: 'chat',
  label: 'AI 问答',
  title: 'AI 问答',
  icon: IconMessageChatbot,
  pane: true,
  component: lazyNamed(() => import('./ChatView'), (module) => module.ChatView),
};
