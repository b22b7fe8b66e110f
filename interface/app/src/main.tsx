import { createRoot } from 'react-dom/client';

function App() {
  return <main>Tavio律师桌面工作台</main>;
}

const root = document.getElementById('root');
if (root) createRoot(root).render(<App />);
