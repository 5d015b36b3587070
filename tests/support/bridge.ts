// The loopback bridge between a page in the browser and duvoro-headless. It carries the program's
// own messages as text: a call as "id command arguments", answers and events as the program's JSON.
// A call goes through a binding of the debugging protocol. Answers and events come back, a line
// each, on a stream the page reads from the address that the program's security policy lets it
// connect to, which the browser is told lies on this server: a script evaluated in the page by the
// debugging protocol takes several milliseconds longer with a large answer.

import { createServer, type Server, type ServerResponse } from "node:http";
import type { BrowserContext, Page } from "playwright-core";
import { withAnswerId } from "./headless";

const BRIDGE_HOST = "ipc.krv-duvoro.localhost";
const SEND = "__duvoroSend";

/** A command's result or error, or the host's own answer line, whose id the bridge replaces. */
export type Answer = { result?: unknown; error?: string } | { hostLine: string };

/** The page's side of the bridge, defined before the page's own scripts run. */
export function installBridge(origin: string): void {
  const events = new EventTarget();
  const waiting = new Map<
    number,
    { resolve(result: unknown): void; reject(error: string): void }
  >();
  const send = (window as any).__duvoroSend as (line: string) => void;
  // Names this document's stream, so that no answer to the document before a reload reaches it.
  const document = Math.random().toString(36).slice(2);
  let nextId = 1;

  function receive(message: any): void {
    if ("event" in message) {
      events.dispatchEvent(new CustomEvent(message.event, { detail: message.payload }));
      return;
    }
    const call = waiting.get(message.id);
    waiting.delete(message.id);
    // As in the program, a failed command rejects with the back end's text.
    if ("error" in message) call?.reject(message.error);
    else call?.resolve(message.result);
  }
  void (async () => {
    const response = await fetch(`${origin}/messages?document=${document}`);
    const reader = response.body!.pipeThrough(new TextDecoderStream()).getReader();
    let text = "";
    for (;;) {
      const { value, done } = await reader.read();
      if (done) return;
      text += value;
      const lines = text.split("\n");
      text = lines.pop()!;
      for (const line of lines) receive(JSON.parse(line));
    }
  })();
  (window as any).__DUVORO_HOST__ = Object.freeze({
    invoke: (command: string, args = {}) =>
      new Promise((resolve, reject) => {
        const id = nextId++;
        waiting.set(id, { resolve, reject });
        send(`${document} ${id} ${command} ${JSON.stringify(args)}`);
      }),
    listen(event: string, handler: (payload: unknown) => void) {
      const listener = (message: Event) => handler((message as CustomEvent).detail);
      events.addEventListener(event, listener);
      return () => events.removeEventListener(event, listener);
    },
  });
}

/** A document's stream, and what is written for it before it connects. */
interface Stream {
  response?: ServerResponse;
  waiting: string[];
}

/** The host's side: answers the page's calls and sends the host's events into the page. */
export class PageBridge {
  private readonly streams = new Map<string, Stream>();
  /** Documents whose stream has ended: a late answer to one of them is dropped, not kept. */
  private readonly ended = new Set<string>();

  private constructor(
    private readonly server: Server,
    private readonly port: number,
  ) {
    server.on("request", (request, response) => {
      const url = new URL(request.url ?? "/", `http://${BRIDGE_HOST}`);
      const document = url.pathname === "/messages" ? url.searchParams.get("document") : null;
      const stream = document ? this.stream(document) : undefined;
      if (!document || !stream) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": "text/plain; charset=utf-8",
        "Cache-Control": "no-store",
        "Access-Control-Allow-Origin": request.headers.origin ?? "*",
      });
      response.flushHeaders();
      stream.response = response;
      for (const line of stream.waiting.splice(0)) response.write(line);
      response.on("close", () => {
        this.streams.delete(document);
        this.ended.add(document);
      });
    });
  }

  /** Listens before the browser starts, which must be given `resolverRule`. */
  static async start(): Promise<PageBridge> {
    const server = createServer();
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    const address = server.address();
    if (typeof address !== "object" || !address) throw new Error("the bridge has no port");
    return new PageBridge(server, address.port);
  }

  /** The browser's option that puts the bridge's host on this server. */
  get resolverRule(): string {
    return `--host-resolver-rules=MAP ${BRIDGE_HOST}:80 127.0.0.1:${this.port}`;
  }

  /** From now on every document of the page has the bridge. */
  async connect(
    context: BrowserContext,
    page: Page,
    answer: (command: string, args: any) => Promise<Answer>,
  ): Promise<void> {
    const session = await context.newCDPSession(page);
    session.on("Runtime.bindingCalled", ({ name, payload }) => {
      const call = name === SEND && /^(\S+) (\d+) (\S+) (.*)$/s.exec(payload);
      if (!call) return;
      const [, document, id, command, args] = call;
      void answer(command!, JSON.parse(args!)).then((reply) => {
        const stream = this.stream(document!);
        if (!stream) return;
        if ("hostLine" in reply) {
          this.writeLine(stream, withAnswerId(reply.hostLine, Number(id)));
        } else this.write(stream, { id: Number(id), ...reply });
      });
    });
    await session.send("Runtime.enable");
    await session.send("Runtime.addBinding", { name: SEND });
    await page.addInitScript(installBridge, `http://${BRIDGE_HOST}`);
  }

  /** Whether a request of the page is the bridge's. */
  carries(url: string): boolean {
    return new URL(url).host === BRIDGE_HOST;
  }

  /** To every open document of the page; kept for one whose stream has yet to connect. */
  deliver(event: string, payload: unknown): void {
    for (const stream of this.streams.values()) this.write(stream, { event, payload });
  }

  close(): void {
    this.server.closeAllConnections();
    this.server.close();
  }

  /** The document's stream, waiting for it to connect if it has not yet; none once it ended. */
  private stream(document: string): Stream | undefined {
    if (this.ended.has(document)) return undefined;
    let stream = this.streams.get(document);
    if (!stream) this.streams.set(document, (stream = { waiting: [] }));
    return stream;
  }

  private write(stream: Stream, message: object): void {
    this.writeLine(stream, JSON.stringify(message));
  }

  private writeLine(stream: Stream, text: string): void {
    const line = `${text}\n`;
    if (stream.response) stream.response.write(line);
    else stream.waiting.push(line);
  }
}
