import type { Transport, TransportRequest, TransportResponse } from './client.ts';

/** A transport that records every request and answers from a queue (200 null when empty). */
export function recordingTransport(answers: TransportResponse[] = []) {
  const requests: TransportRequest[] = [];
  const transport: Transport = async (request) => {
    requests.push(request);
    return answers.shift() ?? { status: 200, data: null };
  };
  return { requests, transport };
}
