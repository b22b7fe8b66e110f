import { SegmentedControl, Stack } from '@mantine/core';
import { useState } from 'react';
import { AiSnapshotView } from './analysis/AiSnapshotView';
import { EvidenceMatrixView } from './analysis/EvidenceMatrixView';
import { PanoramaView } from './analysis/PanoramaView';
import { RelationsView } from './analysis/RelationsView';
import { EventsView } from './EventsView';

const VIEWS = ['案件事件', '全景', '关系图', '证据矩阵', 'AI 画像'] as const;
type View = (typeof VIEWS)[number];

/** "时间线": the events of the matter and four read-only analysis views. */
export function TimelinePanel() {
  const [view, setView] = useState<View>('案件事件');
  return (
    <Stack gap="md">
      <SegmentedControl aria-label="时间线视图" value={view} onChange={(v) => setView(v as View)} data={[...VIEWS]} />
      {view === '案件事件' && <EventsView />}
      {view === '全景' && <PanoramaView />}
      {view === '关系图' && <RelationsView />}
      {view === '证据矩阵' && <EvidenceMatrixView />}
      {view === 'AI 画像' && <AiSnapshotView />}
    </Stack>
  );
}
