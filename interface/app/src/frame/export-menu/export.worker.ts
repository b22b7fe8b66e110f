// The export worker: builds Word and PDF files away from the page, so the page keeps
// answering while a long document is laid out.
import { handleWorkerRequest, type WorkerReply, type WorkerRequest } from './exportWorkerProtocol';

/** The parts of the worker's global scope used here (the page's DOM types describe a window). */
interface WorkerScope {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerReply, transfer: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;

scope.onmessage = (event) => {
  void handleWorkerRequest(event.data, (reply, transfer) => scope.postMessage(reply, transfer));
};
