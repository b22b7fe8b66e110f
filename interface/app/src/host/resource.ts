import { invoke } from './bridge.ts';

/** A host-side object known to the page by its resource id. */
export class HostResource {
  readonly rid: number;

  constructor(rid: number) {
    this.rid = rid;
  }

  close(): Promise<void> {
    return invoke<void>('plugin:resources|close', { rid: this.rid });
  }
}
