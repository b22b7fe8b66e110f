import { Paper, Stack, Text, Title } from '@mantine/core';
import type { ReactNode } from 'react';
import { BrandMark } from '../ui/BrandMark';
import './auth.css';

export interface AuthLayoutProps {
  heading: string;
  line: string;
  children: ReactNode;
}

export function AuthLayout({ heading, line, children }: AuthLayoutProps) {
  return (
    <div className="auth-screen">
      <div className="auth-drag-strip" data-drag-strip="" />
      <Paper className="auth-card" withBorder shadow="sm" radius="lg" p="xl">
        <Stack gap="lg">
          <Stack gap={6} align="flex-start">
            <BrandMark size={44} />
            <Title order={2}>{heading}</Title>
            <Text c="dimmed" size="sm">
              {line}
            </Text>
          </Stack>
          {children}
        </Stack>
      </Paper>
    </div>
  );
}
