import {
  IconBriefcase,
  IconCalculator,
  IconCalendarEvent,
  IconFolderDown,
  IconFolders,
  IconLayoutDashboard,
  IconMessageChatbot,
  IconMicrophone,
  IconScale,
  type Icon,
} from '@tabler/icons-react';
import type { ViewId } from './views';

export const viewIcons: Record<ViewId, Icon> = {
  workbench: IconLayoutDashboard,
  chat: IconMessageChatbot,
  cases: IconBriefcase,
  workspaces: IconFolders,
  schedule: IconCalendarEvent,
  tools: IconCalculator,
  import: IconFolderDown,
  recording: IconMicrophone,
  statutes: IconScale,
};
