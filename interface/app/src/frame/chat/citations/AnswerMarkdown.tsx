import { useMemo, type ReactNode } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { CitationButton } from './CitationButton';
import { linkMarkers, resolveAnchor, type Source } from './sources';

interface AnswerMarkdownProps {
  text: string;
  sources: readonly Source[];
  onCite?: (anchor: string) => void;
}

const SAFE_SCHEMES = /^(https?|ircs?|mailto|xmpp):/i;

function safeUrl(url: string): string {
  if (url.startsWith('#cite-')) return url;
  if (!/^[a-z][a-z0-9+.-]*:/i.test(url)) return url;
  return SAFE_SCHEMES.test(url) ? url : '';
}

/** An answer's Markdown with its markers as citation buttons; raw HTML shows as text. */
export function AnswerMarkdown({ text, sources, onCite }: AnswerMarkdownProps) {
  const markdown = useMemo(() => linkMarkers(text), [text]);
  const components = useMemo<Components>(
    () => ({
      a: ({ href, children }: { href?: string; children?: ReactNode }) => {
        if (href?.startsWith('#cite-')) {
          const anchor = href.slice('#cite-'.length);
          return <CitationButton anchor={anchor} source={resolveAnchor(anchor, sources)} onCite={onCite} />;
        }
        return (
          <a href={href} target="_blank" rel="noreferrer noopener">
            {children}
          </a>
        );
      },
    }),
    [sources, onCite],
  );
  return (
    <div className="answer-markdown">
      <Markdown remarkPlugins={[remarkGfm]} components={components} skipHtml={false} urlTransform={safeUrl}>
        {markdown}
      </Markdown>
    </div>
  );
}
