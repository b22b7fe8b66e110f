import { IconBriefcase2, IconCalendarTime, IconCloudComputing, IconPercentage, IconReceipt2, type Icon } from '@tabler/icons-react';
import type { ToolId } from '@tavio/legal-calc';

/** Each local tool has an icon of its own; server calculators share one. */
export const toolIcons: Record<ToolId, Icon> = {
  fee: IconReceipt2,
  interest: IconPercentage,
  deadline: IconCalendarTime,
  labor: IconBriefcase2,
};

export const serverToolIcon: Icon = IconCloudComputing;
