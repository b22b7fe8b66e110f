import { useMemo, useState } from 'react';
import { useFrame, useServices, useViewIntent } from '../../frame';
import type { ScanResult } from '../../host';
import { CompletionPage } from './CompletionPage';
import { createCases, type CreateOutcome } from './createCases';
import { editCandidate, failureText, matchableMatters, toggleAll, type CandidateEdit, type LinkChoices } from './importModel';
import { ReviewPage } from './ReviewPage';
import { StartPage } from './StartPage';
import './import.css';

export type ImportPhase = 'empty' | 'scanning' | 'review' | 'creating' | 'complete';

/**
 * "导入中心": pick a root folder, review what the scan recognised, register the chosen folders
 * and give each a cloud matter. The source folders are only read.
 */
export function ImportView() {
  const frame = useFrame();
  const { api, local } = useServices();
  const [phase, setPhase] = useState<ImportPhase>('empty');
  const [scan, setScan] = useState<ScanResult | null>(null);
  const [activeId, setActiveId] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<CreateOutcome | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [linkChoices, setLinkChoices] = useState<LinkChoices>({});

  const cases = frame.snapshot.cases;
  const matchable = useMemo(() => matchableMatters(cases), [cases]);

  // The palette's "从文件夹导入案件" only opens this page.
  useViewIntent('import', { start: () => undefined });

  const startScan = async () => {
    setError(null);
    setPhase('scanning');
    // A cancelled or failed rescan goes back to the table it started from.
    const fallback: ImportPhase = scan ? 'review' : 'empty';
    try {
      const result = await local.scanCaseRoot();
      if (!result) {
        setPhase(fallback);
        return;
      }
      setScan(result);
      setActiveId(result.candidates[0]?.id ?? null);
      setLinkChoices({});
      setPhase('review');
    } catch (failure) {
      setError(failureText(failure));
      setPhase(fallback);
    }
  };

  const create = async () => {
    if (!scan) return;
    setError(null);
    setPhase('creating');
    try {
      // The bindings to keep and the matters to link to are judged on a fresh case list, so a
      // folder already bound to a matter never gets a second one.
      const fresh = await frame.reloadSnapshot();
      if (!fresh) throw new Error('案件列表没能加载，暂不能建案，请稍后重试');
      setOutcome(await createCases(api, local, scan, matchableMatters(fresh.cases), linkChoices, fresh.cases));
      setPhase('complete');
    } catch (failure) {
      setError(failureText(failure));
      setPhase('review');
    }
  };

  const restart = () => {
    setPhase('empty');
    setScan(null);
    setActiveId(null);
    setOutcome(null);
    setLinkChoices({});
    setError(null);
  };

  const showCases = async () => {
    await frame.reloadSnapshot();
    frame.closeCase();
    frame.navigate('cases');
  };

  if (phase === 'complete' && outcome) {
    return <CompletionPage outcome={outcome} onShowCases={() => void showCases()} onContinue={restart} />;
  }
  if (scan && (phase === 'review' || phase === 'creating')) {
    return (
      <ReviewPage
        scan={scan}
        creating={phase === 'creating'}
        error={error}
        activeId={activeId}
        matchable={matchable}
        linkChoices={linkChoices}
        browserMode={local.kind === 'browser'}
        onActivate={setActiveId}
        onEdit={(id: string, edit: CandidateEdit) => setScan((current) => (current ? editCandidate(current, id, edit) : current))}
        onToggleAll={() => setScan((current) => (current ? toggleAll(current) : current))}
        onLinkChoice={(id, linked) => setLinkChoices((current) => ({ ...current, [id]: linked }))}
        onRescan={() => void startScan()}
        onCreate={() => void create()}
      />
    );
  }
  return <StartPage scanning={phase === 'scanning'} error={error} browserMode={local.kind === 'browser'} onScan={() => void startScan()} />;
}
