import type { UserProfile } from './types';

/** The name the interface greets the user with, or null when nothing usable is known. */
export function displayName(profile: UserProfile | null | undefined, email: string | null | undefined): string | null {
  const name = profile?.name?.trim();
  if (name) return name;
  const local = email?.split('@')[0]?.trim();
  return local ? local : null;
}
