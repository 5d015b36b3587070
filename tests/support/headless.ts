// The client of duvoro-headless: the real application, spoken to in lines of JSON.

import { createInterface } from "node:readline";
import type { DuvoroArgs, DuvoroReply, IndexStatus, ResultRow } from "../../ui/src/backend/types";
import { onWindows } from "./build";
import type { Machine, SettingsFile } from "./machine";
import type { Program } from "./program";
import { until } from "./wait";

/** One line of the host's output: an answer, an event or a desktop action. */
export interface HostLine {
  id?: number | null;
  result?: unknown;
  error?: string;
  event?: string;
  payload?: any;
  desktop?: string;
  [detail: string]: unknown;
}

const MAX_ROWS_PER_CALL = 5000;

/**
 * Wine 8 ends a process that exits while other threads are busy in its server in one of two ways of
 * its own: it kills it, or a thread reports the closed connection and ends it with 1. Either comes
 * after the program has done all it does on exit.
 */
function endedByWine(signal: NodeJS.Signals | null, stderr: string): boolean {
  return (
    (signal === "SIGKILL" && stderr === "") ||
    /^wine client error:[0-9a-f]+: write: Bad file descriptor\s*$/.test(stderr)
  );
}

/** The full path of a result. */
export function pathOf(row: ResultRow): string {
  return row.path === "" || row.path.endsWith("\\")
    ? row.path + row.name
    : `${row.path}\\${row.name}`;
}

/** The id at the head of an answer line, which the host writes first. */
const ANSWER_ID = /^\{"id":(\d+),/;

/** The host's answer line under another id, as a client that hands it on numbers its calls. */
export function withAnswerId(line: string, id: number): string {
  return line.replace(ANSWER_ID, `{"id":${id},`);
}

export class Headless {
  /** Every line so far, but for the answers handed on as they came (`callForLine`). */
  readonly lines: HostLine[] = [];
  private readonly listeners: ((line: HostLine) => void)[] = [];
  private readonly waiting = new Map<unknown, (answer: HostLine) => void>();
  private readonly waitingForLine = new Map<number, (line: string | undefined) => void>();
  private nextId = 1;

  static async start(machine: Machine, options: { elevated?: boolean } = {}): Promise<Headless> {
    const args = options.elevated ? ["--elevated"] : [];
    return new Headless(await machine.spawn("duvoro-headless", args));
  }

  constructor(readonly program: Program) {
    createInterface(program.process.stdout).on("line", (text) => this.receive(text));
    void program.exited.then(() => {
      for (const answer of this.waiting.values()) answer({ error: this.endMessage() });
      for (const answer of this.waitingForLine.values()) answer(undefined);
    });
  }

  /** The command's result. Rejects with an `Error` that holds the command's error text. */
  call<T = any>(command: string, args: unknown = {}): Promise<T> {
    if (!this.program.running) return Promise.reject(new Error(this.endMessage()));
    const id = this.freshId();
    return new Promise((resolve, reject) => {
      this.waiting.set(id, ({ result, error }) =>
        error === undefined ? resolve(result as T) : reject(new Error(error)),
      );
      this.sendLine(JSON.stringify({ id, command, args }));
    });
  }

  /**
   * The host's answer line, `{"id":…,"result":…}` or `{"id":…,"error":…}`, as it came, for a
   * caller that hands it on, as the page's bridge does: reading a large answer here would only
   * slow it down. None when the host ends without answering.
   */
  callForLine(command: string, args: unknown = {}): Promise<string | undefined> {
    if (!this.program.running) return Promise.resolve(undefined);
    const id = this.freshId();
    return new Promise((resolve) => {
      this.waitingForLine.set(id, resolve);
      this.sendLine(JSON.stringify({ id, command, args }));
    });
  }

  /** An id that no call of this client carries, for a request written by hand. */
  freshId(): number {
    return this.nextId++;
  }

  sendLine(text: string): void {
    this.program.process.stdin.write(`${text}\n`);
  }

  onLine(listener: (line: HostLine) => void): void {
    this.listeners.push(listener);
  }

  /** The payloads of the events of that name so far. */
  events<T = any>(name: string): T[] {
    return this.lines.filter((line) => line.event === name).map((line) => line.payload);
  }

  /** What the application has asked of the desktop so far. */
  desktopActions(): HostLine[] {
    return this.lines.filter((line) => line.desktop !== undefined);
  }

  status(): Promise<IndexStatus> {
    return this.call("status");
  }

  /** The first status that `accept` likes. */
  async statusWhen(accept: (status: IndexStatus) => unknown): Promise<IndexStatus> {
    let status: IndexStatus;
    return until(
      () => `a status with ${accept}; the last was ${JSON.stringify(status)}`,
      async () => Boolean(accept((status = await this.status()))) && status,
    );
  }

  /** Waits until each root (`D:\`, `\\server\share\`) has been scanned or caught up in this run. */
  async indexed(...roots: string[]): Promise<void> {
    // A volume from index.bin is "ready" too, but only a worker sets the progress to 1.
    await this.statusWhen(({ volumes }) =>
      roots.every((root) =>
        volumes.some(
          (volume) =>
            volume.root === root && volume.progress === 1 && /ready|watching/.test(volume.state),
        ),
      ),
    );
  }

  /** Saves the current settings with these top-level keys replaced. */
  async changeSettings(changes: SettingsFile): Promise<void> {
    const settings = { ...(await this.call("get_settings")), ...changes };
    await this.call("save_settings", { settings });
  }

  /** Searches everywhere, sorted by name, unless `options` say otherwise. */
  search(query: string, options: Partial<DuvoroArgs> = {}): Promise<DuvoroReply> {
    const defaults: DuvoroArgs = {
      query,
      scope: { kind: "all" },
      sort: "name",
      descending: false,
      matchCase: false,
      wholeWord: false,
      matchPath: false,
      regex: false,
      filter: "all",
    };
    return this.call("duvoro", { ...defaults, ...options });
  }

  /** All the rows of a search, which must succeed. */
  async rows(query: string, options: Partial<DuvoroArgs> = {}): Promise<ResultRow[]> {
    const { gen, total, error } = await this.search(query, options);
    if (error !== undefined) throw new Error(error);
    const rows: ResultRow[] = [];
    for (let offset = 0; offset < total; offset += MAX_ROWS_PER_CALL) {
      rows.push(...(await this.call("get_rows", { gen, offset, count: MAX_ROWS_PER_CALL })));
    }
    return rows;
  }

  /** The full paths that a search finds, in its order. */
  async paths(query: string, options: Partial<DuvoroArgs> = {}): Promise<string[]> {
    return (await this.rows(query, options)).map(pathOf);
  }

  /** Everything below `root` (`D:\`) that the index holds, sorted as `Machine.list` sorts. */
  async pathsBelow(root: string): Promise<string[]> {
    const paths = await this.paths("*", { matchPath: true });
    return paths.filter((path) => path.startsWith(root) && path !== root).sort();
  }

  /** Ends the input. Rejects unless the host then exits with 0. */
  async close(): Promise<void> {
    this.program.process.stdin.end();
    await this.ended();
  }

  /** Waits for the host's end, which it reached by itself. Rejects unless it exited with 0. */
  async ended(): Promise<void> {
    const { code, signal, stderr } = await this.program.exited;
    if (code === 0 || (onWindows && endedByWine(signal, stderr))) return;
    throw new Error(`the host ended with ${signal ?? `code ${code}`}: ${stderr}`);
  }

  private receive(text: string): void {
    const id = Number(ANSWER_ID.exec(text)?.[1]);
    const handOn = this.waitingForLine.get(id);
    if (handOn) {
      this.waitingForLine.delete(id);
      handOn(text);
      return;
    }
    const line = JSON.parse(text) as HostLine;
    this.lines.push(line);
    this.waiting.get(line.id)?.(line);
    this.waiting.delete(line.id);
    for (const listener of this.listeners) listener(line);
  }

  private endMessage(): string {
    return `the host has ended: ${this.program.stderr}`;
  }
}
