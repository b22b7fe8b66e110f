import { Badge, Button, Group, HoverCard, Stack, Text, UnstyledButton } from '@mantine/core';
import { anchorLabel, displayTitle, effectiveDateText, excerptWithoutArticle, isUncertain, splitCaseTitle, validityOf, type Source } from './sources';

interface CitationButtonProps {
  anchor: string;
  source: Source | null;
  onCite?: (anchor: string) => void;
}

function metaLine(source: Source): string | null {
  if (source.kind === 'law') return source.articleNo;
  if (source.kind === 'case') return splitCaseTitle(source.title).meta;
  return null;
}

/** A marker of the answer as a button; pointing opens its card, clicking opens the references. */
export function CitationButton({ anchor, source, onCite }: CitationButtonProps) {
  if (!source) {
    return (
      <span className="cite-missing" title="检索卡里没有这条来源">
        {anchor}
      </span>
    );
  }
  const uncertain = isUncertain(source);
  const label = anchorLabel(anchor);
  const title = displayTitle(source);
  const excerpt = excerptWithoutArticle(source.text, source.articleNo);
  const statuteMeta = [effectiveDateText(source.effectiveDate), validityOf(source.legalStatus)?.text].filter(Boolean).join(' | ');
  return (
    <HoverCard openDelay={150} closeDelay={220} width={360} shadow="md" withinPortal position="top">
      <HoverCard.Target>
        <UnstyledButton
          className={uncertain ? 'cite-button cite-uncertain' : 'cite-button'}
          aria-label={`引用${label}：${title}${uncertain ? '（待核对）' : ''}`}
          onClick={() => onCite?.(anchor)}
        >
          {label}
        </UnstyledButton>
      </HoverCard.Target>
      <HoverCard.Dropdown className="cite-card" role="dialog" aria-label={`${label} 卡片`}>
        <Stack gap={6}>
          <Text fw={600} size="sm">
            {title}
          </Text>
          <Group gap={6}>
            <Text size="xs" c="dimmed">
              {label}
              {source.kind === 'law' && statuteMeta ? ` · ${statuteMeta}` : ''}
            </Text>
            {uncertain && (
              <Badge size="xs" color="orange" variant="light">
                未核验
              </Badge>
            )}
          </Group>
          <UnstyledButton className="cite-card-body" onClick={() => onCite?.(anchor)} title="在参考资料中查看">
            {metaLine(source) && (
              <Text size="xs" fw={500}>
                {metaLine(source)}
              </Text>
            )}
            <Text size="sm" className="cite-excerpt">
              {excerpt || '没有可展示的原文摘录'}
            </Text>
            {uncertain && source.note && (
              <Text size="xs" c="orange">
                {source.note}
              </Text>
            )}
          </UnstyledButton>
          {source.url && (
            <Group justify="flex-end">
              <Button size="xs" variant="light" component="a" href={source.url} target="_blank" rel="noreferrer noopener">
                查看原文
              </Button>
            </Group>
          )}
        </Stack>
      </HoverCard.Dropdown>
    </HoverCard>
  );
}
