import { Center, Loader } from '@mantine/core';
import { lazy, Suspense } from 'react';
import { SignInScreens } from './auth/SignInScreens';
import { ThemeRoot } from './ui/theme/ThemeRoot';
import { Toaster } from './ui/toasts/toasts';
import { ServicesProvider, type AppServices } from './session/services';
import { useSession } from './session/useSession';

// The frame and its views load after sign-in, keeping the sign-in screen light. The frame
// only shows the views it is given; this is where they meet.
const Frame = lazy(async () => {
  const [{ Frame: Shell }, { views }] = await Promise.all([import('./shell/Frame'), import('./views')]);
  return { default: () => <Shell views={views} /> };
});

function SessionGate() {
  const session = useSession();
  if (!session.signedIn) return <SignInScreens />;
  // A new tenant or account gets a frame built from scratch.
  const frameKey = `${session.record.tenantId ?? ''}\n${session.record.email ?? ''}`;
  return (
    <Suspense
      fallback={
        <Center h="100vh">
          <Loader size="sm" />
        </Center>
      }
    >
      <Frame key={frameKey} />
    </Suspense>
  );
}

export function App({ services }: { services: AppServices }) {
  return (
    <ServicesProvider services={services}>
      <ThemeRoot>
        <Toaster />
        <SessionGate />
      </ThemeRoot>
    </ServicesProvider>
  );
}
