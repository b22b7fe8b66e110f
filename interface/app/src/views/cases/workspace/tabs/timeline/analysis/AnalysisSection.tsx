import { Alert, Button, Card, Group, Text, Title } from '@mantine/core';
import { errorText } from '@tavio/norvel-api';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';

/** Loads a view's data when shown; only the newest load may change the view. */
export function useViewData<T>(load: () => Promise<T>, fallback: string) {
  const [data, setData] = useState<T | null>(null);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);
  const reload = useCallback(async () => {
    const mine = ++latest.current;
    try {
      const answer = await load();
      if (mine !== latest.current) return;
      setData(answer);
      setError(null);
    } catch (err) {
      if (mine === latest.current) setError(errorText(err, fallback));
    }
  }, [load, fallback]);
  useEffect(() => {
    void reload();
    return () => {
      latest.current++;
    };
  }, [reload]);
  return { data, error, reload };
}

export interface AnalysisSectionProps {
  title: string;
  count?: number | null;
  loaded: boolean;
  error: string | null;
  onRefresh: () => void;
  children: ReactNode;
}

/** A read-only view: title and count, "刷新", its failure line, "加载中…" until the first answer. */
export function AnalysisSection({ title, count, loaded, error, onRefresh, children }: AnalysisSectionProps) {
  return (
    <Card withBorder padding="md">
      <Group justify="space-between" mb="sm">
        <Title order={4}>{count === undefined || count === null ? title : `${title} · ${count}`}</Title>
        <Button variant="default" size="compact-sm" onClick={onRefresh}>
          刷新
        </Button>
      </Group>
      {error && (
        <Alert color="red" variant="light" role="alert" py="xs" mb="sm">
          {error}
        </Alert>
      )}
      {loaded ? children : <Text size="sm">加载中…</Text>}
    </Card>
  );
}
