import { IconMicrophone } from '@tabler/icons-react';
import { lazyNamed, type ViewDefinition } from '../../frame';

export const recordingView: ViewDefinition = {
  id: 'recording',
  label: '录音',
  title: '录音建案',
  icon: IconMicrophone,
  pane: false,
  component: lazyNamed(() => import('./RecordingView'), (module) => module.RecordingView),
};
