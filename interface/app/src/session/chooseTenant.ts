import type { TenantItem } from './types';

/**
 * The tenant a sign-in lands in: the one chosen last time while the account
 * still belongs to it, else the first firm or team, else the personal space,
 * else whatever is listed first.
 */
export function chooseTenant(
  tenants: readonly TenantItem[],
  rememberedId: string | null,
  personalTenantId: string | undefined,
): string | null {
  if (rememberedId && tenants.some((t) => t.id === rememberedId)) return rememberedId;
  const team = tenants.find((t) => t.type === 'team');
  if (team) return team.id;
  if (personalTenantId) return personalTenantId;
  return tenants[0]?.id ?? null;
}
