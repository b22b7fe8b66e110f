/** The product's mark: a rounded square in the brand colour with a stylised T. */
export function BrandMark({ size = 40 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 40 40" aria-hidden="true" focusable="false">
      <rect width="40" height="40" rx="10" fill="var(--tavio-brand-80, #2E5FBF)" />
      <path d="M11 12h18v4h-7v14h-4V16h-7z" fill="#F0F3F9" />
      <circle cx="28" cy="28" r="2.5" fill="var(--tavio-brand-140, #C0CEEB)" />
    </svg>
  );
}
