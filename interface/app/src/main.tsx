import '@fontsource-variable/manrope';
import '@mantine/core/styles.css';
import '@mantine/notifications/styles.css';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { createServices } from './bootstrap';
import { installFatalBanner } from './shell/fatalBanner';
import { installWindowDrag } from './shell/windowDrag';
import { hostBridge, invoke, isDesktop, silenceStaleResourceRejections } from './host';

async function start(): Promise<void> {
  const root = document.getElementById('root');
  if (!root) throw new Error('未找到应用挂载节点');

  silenceStaleResourceRejections();
  installFatalBanner();

  if (isDesktop()) {
    if (/Mac|iPhone|iPad/.test(navigator.platform)) document.documentElement.dataset.shell = 'macos';
    installWindowDrag(invoke, () => hostBridge()?.currentWindowLabel ?? 'main');
  }

  const services = createServices();
  await services.session.load();
  createRoot(root).render(<App services={services} />);
}

void start();
