// Checks made on this machine before a sign-in form sends anything.

const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isEmailAddress(email: string): boolean {
  return emailPattern.test(email.trim());
}

/** The error line for a new password and its confirmation, or null when both are acceptable. */
export function passwordProblem(password: string, confirmation: string): string | null {
  if (Array.from(password).length < 8) return '密码至少 8 位';
  if (password !== confirmation) return '两次输入的密码不一致';
  return null;
}
