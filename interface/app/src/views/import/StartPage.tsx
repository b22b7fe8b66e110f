import { Alert, Badge, Button, Group, Loader, Paper, Stack, Text, Title } from '@mantine/core';
import { IconFolderSearch } from '@tabler/icons-react';
import { useEffect, useState } from 'react';

export interface StartPageProps {
  scanning: boolean;
  error: string | null;
  browserMode: boolean;
  onScan: () => void;
}

const assurances = [
  ['源文件只读', '不修改原文件夹结构'],
  ['先在本机识别', '确认前不会创建案件'],
  ['逐项可复核', '名称和角色都能改，文件不上传'],
] as const;

/** The start of an import: what it does, the one button, and what it promises. */
export function StartPage({ scanning, error, browserMode, onScan }: StartPageProps) {
  const seconds = useScanSeconds(scanning);
  return (
    <div className="view import-view">
      <Stack gap={4} mb="lg">
        <Title order={3}>导入中心</Title>
        <Text c="dimmed">把现有案件文件夹一次性转成可维护的案件空间。</Text>
      </Stack>
      <Paper withBorder radius="md" p="xl" className="import-start">
        <Group align="flex-start" wrap="nowrap" gap="xl">
          <div className="import-start-picture" aria-hidden={!scanning}>
            {scanning ? <Loader size="lg" aria-label="正在扫描" /> : <IconFolderSearch size={56} stroke={1.2} />}
          </div>
          <Stack gap="sm" style={{ flex: 1 }}>
            <Badge variant="light" w="fit-content">智能识别</Badge>
            <Title order={4}>{scanning ? '正在识别案件结构…' : '选择一个案件根文件夹'}</Title>
            {scanning && seconds > 0 && (
              <Text size="sm" c="dimmed" aria-live="polite">
                已用时 {seconds} 秒，文件多的文件夹要久一点
              </Text>
            )}
            <Text size="sm" c="dimmed">
              Tavio会读取下一级目录和常见法律文件，识别案件名称、代理角色与文件数量。确认后按案件名、类型、角色在云端建案并关联这个文件夹；扫描和建案都不会改名、移动或上传原文件。
            </Text>
            {browserMode && (
              <Alert variant="light" color="yellow" py="xs" role="note">
                浏览器里读不到本机文件夹：这里扫描出的是演示数据，照样可以走一遍确认和建案。要导入真实的案件文件夹，请用桌面端。
              </Alert>
            )}
            <Group>
              <Button onClick={onScan} disabled={scanning} leftSection={scanning ? <Loader size={14} /> : null}>
                {scanning ? '正在扫描' : '选择文件夹并扫描'}
              </Button>
            </Group>
            {error && (
              <Alert color="red" variant="light" role="alert">
                {error}
              </Alert>
            )}
          </Stack>
        </Group>
      </Paper>
      <Group component="section" aria-label="导入保障" grow mt="lg" align="stretch">
        {assurances.map(([title, text]) => (
          <Paper key={title} withBorder radius="md" p="md">
            <Text fw={600} size="sm">
              {title}
            </Text>
            <Text size="xs" c="dimmed">
              {text}
            </Text>
          </Paper>
        ))}
      </Group>
    </div>
  );
}

/** Whole seconds since the scan started, so a long scan of a large tree visibly goes on. */
function useScanSeconds(scanning: boolean): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    setSeconds(0);
    if (!scanning) return;
    const started = Date.now();
    const timer = setInterval(() => setSeconds(Math.floor((Date.now() - started) / 1000)), 1000);
    return () => clearInterval(timer);
  }, [scanning]);
  return seconds;
}
