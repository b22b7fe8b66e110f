// The export font is fetched and unpacked once per run of the application.

export type FontLoader = () => Promise<Uint8Array>;

let cached: Promise<Uint8Array> | null = null;

/**
 * The plain (unpacked) export font. The first call fetches it through `load`;
 * later calls share that result. A failed load is forgotten so the next export can retry.
 */
export function loadExportFont(load: FontLoader): Promise<Uint8Array> {
  if (!cached) {
    const loading = load().then(async (bytes) => (await import('./woff.ts')).toSfnt(bytes));
    cached = loading;
    loading.catch(() => {
      if (cached === loading) cached = null;
    });
  }
  return cached;
}
