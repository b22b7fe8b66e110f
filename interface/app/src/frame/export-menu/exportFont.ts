import fontUrl from '@fontsource/noto-serif-sc/files/noto-serif-sc-chinese-simplified-400-normal.woff?url';

// The PDF font ships with the interface as one of its own assets; it is fetched
// from the app's origin only, and only when the first PDF export starts.

export async function fetchExportFont(): Promise<Uint8Array> {
  const response = await fetch(fontUrl);
  if (!response.ok) throw new Error('PDF 字体加载失败，请重启应用后重试');
  return new Uint8Array(await response.arrayBuffer());
}
