import { aiOperations, knowledgeOperations } from './aiOperations.ts';
import { accountOperations } from './accountOperations.ts';
import { ApiClient, type ApiClientOptions } from './client.ts';
import { containerOperations, executionOperations } from './containerOperations.ts';
import { documentOperations, templateOperations } from './documentOperations.ts';
import { fileOperations } from './fileOperations.ts';
import { iamOperations } from './iamOperations.ts';
import { intakeDraftOperations, intakeRecordingOperations } from './intakeOperations.ts';
import { insightOperations, matterOperations, referenceOperations } from './mainMatterOperations.ts';
import { createSend } from './send.ts';
import type { ContainerRef } from './types.ts';
import { workspaceOperations } from './workspaceOperations.ts';

function buildApi(client: ApiClient) {
  const send = createSend(client);
  return {
    client,
    iam: iamOperations(send),
    main: {
      ...referenceOperations(send),
      ...matterOperations(send),
      insights: insightOperations(send),
      container: (container: ContainerRef) => containerOperations(send, container),
      execution: (matterId: string) => executionOperations(send, matterId),
      intakeDrafts: intakeDraftOperations(send),
      intakeRecordings: intakeRecordingOperations(send),
      ...templateOperations(send),
      ...documentOperations(send),
      workspaces: workspaceOperations(send),
      ...fileOperations(send),
      ...accountOperations(send),
    },
    ai: aiOperations(send, client),
    knowledge: knowledgeOperations(send),
  };
}

export type Api = ReturnType<typeof buildApi>;

/** Makes the one client of the interface and the operation groups over it. */
export function createApi(options: ApiClientOptions): Api {
  return buildApi(new ApiClient(options));
}
