import { errorText } from '@tavio/norvel-api';
import { readServerCatalogue, TOOLS_DIRECTORY_TEXTS, type ServerCalculator } from '@tavio/legal-calc';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useServices } from '../../session/services';

export interface ServerCatalogue {
  calculators: ServerCalculator[];
  loading: boolean;
  error: string | null;
  reload: () => void;
}

/** The service's calculators, loaded when the tools view opens; only the newest load counts. */
export function useServerCatalogue(): ServerCatalogue {
  const { api } = useServices();
  const [calculators, setCalculators] = useState<ServerCalculator[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);

  const reload = useCallback(() => {
    latest.current += 1;
    const number = latest.current;
    setLoading(true);
    setError(null);
    api.main.calculators
      .list<unknown>()
      .then((entries) => {
        if (number === latest.current) setCalculators(readServerCatalogue(entries));
      })
      .catch((failure: unknown) => {
        if (number === latest.current) setError(errorText(failure, TOOLS_DIRECTORY_TEXTS.serverLoadFailed));
      })
      .finally(() => {
        if (number === latest.current) setLoading(false);
      });
  }, [api]);

  useEffect(() => {
    reload();
    // Leaving the view makes any answer still on its way stale.
    return () => {
      latest.current += 1;
    };
  }, [reload]);

  return { calculators, loading, error, reload };
}
