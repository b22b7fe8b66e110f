import { Alert } from '@mantine/core';

/** The error line of a sign-in or account form; nothing while there is no error. */
export function FormError({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <Alert color="red" variant="light" role="alert" py="xs">
      {error}
    </Alert>
  );
}
