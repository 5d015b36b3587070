// The object that the host injects before the page's scripts run, and the back end made of it.

type Handler = (payload: unknown) => void;

export interface HostBridge {
  /** Rejects with the back end's message. */
  invoke(command: string, args: object): Promise<unknown>;
  /** Returns the function that ends the subscription. */
  listen(event: string, handler: Handler): () => void;
}

export interface Backend {
  isMock: boolean;
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: Handler): Promise<() => void>;
}

declare global {
  interface Window {
    __DUVORO_HOST__?: HostBridge;
  }
}

/** Undefined in an ordinary browser. */
export function rawBridge(): HostBridge | undefined {
  return window.__DUVORO_HOST__;
}

export function bridgeBackend(bridge: HostBridge): Backend {
  return {
    isMock: false,
    invoke: (command, args = {}) => bridge.invoke(command, args),
    listen: async (event, handler) => bridge.listen(event, handler),
  };
}

/** For what exists only inside the program and has no stand-in in the preview: updates. */
export async function invokeRaw<Reply>(command: string): Promise<Reply> {
  const bridge = rawBridge();
  if (!bridge) throw new Error("not running inside the app");
  return (await bridge.invoke(command, {})) as Reply;
}

export async function listenRaw<Payload>(
  event: string,
  handler: (payload: Payload) => void,
): Promise<void> {
  rawBridge()?.listen(event, handler as Handler);
}
