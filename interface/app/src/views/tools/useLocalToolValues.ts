import type { FormValues, LocalTool, ToolId } from '@tavio/legal-calc';
import { useCallback, useState } from 'react';

/**
 * The inputs of every local tool opened so far, kept while the view or the drawer that
 * holds them stays open; a tool starts from its initial values.
 */
export function useLocalToolValues() {
  const [byTool, setByTool] = useState<Partial<Record<ToolId, FormValues>>>({});
  const valuesOf = useCallback((tool: LocalTool): FormValues => byTool[tool.id] ?? tool.initialValues(), [byTool]);
  const change = useCallback((tool: LocalTool, key: string, value: string) => {
    setByTool((current) => ({ ...current, [tool.id]: tool.change(current[tool.id] ?? tool.initialValues(), key, value) }));
  }, []);
  return { valuesOf, change };
}
