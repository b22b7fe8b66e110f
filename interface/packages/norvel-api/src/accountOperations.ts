import { pick, type Send } from './send.ts';
import type { JsonRecord, Page, PageQuery } from './types.ts';

/** Tenant-wide features: notifications, preferences, recycle bin, feedback, calculators. */
export function accountOperations(send: Send) {
  return {
    notifications: {
      list: <T = Page<JsonRecord> & { unread: number }>(query?: PageQuery) =>
        send<T>('main.notifications.list', {}, { query: { current: 1, pageSize: 50, ...query } }),
      read: <T = unknown>(notificationId: string) => send<T>('main.notifications.read', { notificationId }),
      readAll: <T = number>() => pick<T>(send('main.notifications.readAll'), 'marked'),
      preference: <T = JsonRecord>() => send<T>('main.notifications.preference'),
      updatePreference: <T = JsonRecord>(preference: JsonRecord) =>
        send<T>('main.notifications.updatePreference', {}, { body: preference }),
    },
    preferences: {
      get: <T = JsonRecord>() => send<T>('main.preferences.get'),
      update: <T = JsonRecord>(change: { version: number | string } & JsonRecord) =>
        send<T>('main.preferences.update', {}, { body: change }),
      candidates: <T = Page<JsonRecord>>(query?: PageQuery) =>
        send<T>('main.preferences.candidates', {}, { query: { current: 1, pageSize: 50, ...query } }),
      accept: <T = JsonRecord>(candidateId: string) => send<T>('main.preferences.accept', { candidateId }),
      reject: <T = JsonRecord>(candidateId: string) => send<T>('main.preferences.reject', { candidateId }),
    },
    recycleBin: {
      list: <T = JsonRecord[]>(type?: string) =>
        pick<T>(send('main.recycleBin.list', {}, { query: { limit: 100, type } }), 'entries'),
      restore: <T = JsonRecord>(type: string, id: string) => send<T>('main.recycleBin.restore', { type, id }),
    },
    feedback: {
      create: <T = JsonRecord>(feedback: { category: string; text: string; pageRef: string }) =>
        send<T>('main.feedback.create', {}, { body: { category: feedback.category, text: feedback.text, pageRef: feedback.pageRef } }),
      listMine: <T = Page<JsonRecord>>(query?: PageQuery) =>
        send<T>('main.feedback.listMine', {}, { query: { current: 1, pageSize: 50, ...query } }),
    },
    calculators: {
      list: <T = JsonRecord[]>() => pick<T>(send('main.calculators.list'), 'entries'),
      run: <T = JsonRecord>(calculatorId: string, inputs: JsonRecord) =>
        send<T>('main.calculators.run', { calculatorId }, { body: { inputs } }),
    },
  };
}
