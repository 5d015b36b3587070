// The built page in Chromium, served under the program's security policy and connected to a
// duvoro-headless by a loopback bridge: the page's calls go to the host's JSON lines and the host's
// events come back into the page. This stands in for the program's window and is never shipped.

import * as fs from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import type { Headless } from "./headless";
import { PageBridge, type Answer } from "./bridge";

const UI_FOLDER = fileURLToPath(new URL("../../ui", import.meta.url));
export const CHROMIUM = "/usr/bin/chromium";

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ttf": "font/ttf",
};

const built = new Map<string, Promise<string>>();

/** Builds the page of a folder of its sources once per test process, as the program packs it. */
export function builtPage(sources = UI_FOLDER): Promise<string> {
  let page = built.get(sources);
  if (!page) {
    page = (async () => {
      const { build } = await import("vite");
      const outDir = fs.mkdtempSync(join(tmpdir(), "duvoro-page-"));
      await build({
        root: sources,
        configFile: join(sources, "vite.config.ts"),
        logLevel: "error",
        build: { outDir, emptyOutDir: true },
      });
      return outDir;
    })();
    built.set(sources, page);
  }
  return page;
}

/** The policy that the program sends with every answer of its page. */
function securityPolicy(): string {
  return fs.readFileSync(join(UI_FOLDER, "security-policy.txt"), "utf8").trim();
}

/** Serves a folder on the loopback address, with the program's security policy. */
export async function servePage(folder: string): Promise<{ origin: string; server: Server }> {
  const policy = securityPolicy();
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? "/", "http://page").pathname;
    // Asked for by the browser after the page that sets the language, which names no icon.
    if (path === "/favicon.ico") return void response.writeHead(204).end();
    const file = join(folder, normalize(path === "/" ? "/index.html" : path));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "Content-Type": CONTENT_TYPES[extname(file)] ?? "application/octet-stream",
      "Content-Security-Policy": policy,
    });
    response.end(fs.readFileSync(file));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (typeof address !== "object" || !address) throw new Error("the page server has no port");
  return { origin: `http://127.0.0.1:${address.port}`, server };
}

/**
 * Answers a command in the host's place; gives `undefined` to let the host answer. Receives the
 * host's own answer as a function, so that it can delay or change it.
 */
export type Intercept = (args: any, pass: () => Promise<unknown>) => Promise<unknown> | undefined;

export interface PageOptions {
  language?: "lt" | "en";
  colorScheme?: "light" | "dark";
  width?: number;
  height?: number;
  /** Runs in the page before its own scripts, as measurements need. */
  instrument?: () => void;
  /** The folder of the page's sources; by default this checkout's. */
  sources?: string;
}

/** One window of the program: a page connected to one host. */
export class ProgramWindow {
  /** Console errors, failed requests and uncaught exceptions of the page. */
  readonly problems: string[] = [];
  /**
   * The commands the page has sent, in order, with the moments (ms since the epoch, as the page's
   * `performance.timeOrigin + performance.now()`) at which the host was asked and answered.
   */
  readonly calls: { command: string; args: any; asked: number; answered?: number }[] = [];
  private readonly intercepts = new Map<string, Intercept>();

  private constructor(
    readonly host: Headless,
    readonly browser: Browser,
    readonly context: BrowserContext,
    readonly page: Page,
    private readonly server: Server,
    private readonly bridge: PageBridge,
  ) {}

  static async open(host: Headless, options: PageOptions = {}): Promise<ProgramWindow> {
    const bridge = await PageBridge.start();
    const [folder, browser] = await Promise.all([
      builtPage(options.sources),
      chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", bridge.resolverRule] }),
    ]);
    const { origin, server } = await servePage(folder);
    const context = await browser.newContext({
      viewport: { width: options.width ?? 1280, height: options.height ?? 800 },
      colorScheme: options.colorScheme ?? "light",
      locale: "lt-LT",
      timezoneId: "Europe/Vilnius",
    });
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin });
    const page = await context.newPage();
    const window = new ProgramWindow(host, browser, context, page, server, bridge);
    if (options.instrument) await page.addInitScript(options.instrument);
    await window.connect(origin, options.language ?? "lt");
    return window;
  }

  /** Lets `intercept` answer a command from now on. */
  intercept(command: string, intercept: Intercept): void {
    this.intercepts.set(command, intercept);
  }

  /** The commands of that name that the page has sent so far. */
  callsOf(command: string): any[] {
    return this.calls.filter((call) => call.command === command).map((call) => call.args);
  }

  async reload(): Promise<void> {
    await this.page.reload();
    await this.started();
  }

  async close(): Promise<void> {
    await this.browser.close();
    this.bridge.close();
    await new Promise((resolve) => this.server.close(resolve));
  }

  private async connect(origin: string, language: string): Promise<void> {
    const { page } = this;
    await this.bridge.connect(this.context, page, (command, args) => this.answer(command, args));
    this.host.onLine(({ event, payload }) => {
      if (event !== undefined) this.bridge.deliver(event, payload);
    });
    // The language is kept by the page's origin, so it is set there before the page loads.
    await page.goto(`${origin}/FONTS-LICENSE.txt`);
    await page.evaluate((code) => localStorage.setItem("ruze.lang", code), language);
    page.on("console", (message) => {
      if (message.type() === "error")
        this.problems.push(`console: ${message.text()} ${message.location().url}`);
    });
    page.on("pageerror", (error) => this.problems.push(`exception: ${error.message}`));
    page.on("requestfailed", (request) => {
      // The bridge's stream ends with its document.
      if (this.bridge.carries(request.url())) return;
      this.problems.push(`request: ${request.url()} ${request.failure()?.errorText}`);
    });
    await page.goto(`${origin}/index.html`);
    await this.started();
  }

  /** Resolves once the page has started and shown its first result. */
  private async started(): Promise<void> {
    await this.page.waitForFunction(
      () =>
        document.querySelector("#sb-count")?.textContent || document.querySelector(".start-error"),
    );
  }

  private async answer(command: string, args: any): Promise<Answer> {
    const now = () => performance.timeOrigin + performance.now();
    const call: (typeof this.calls)[number] = { command, args, asked: now() };
    this.calls.push(call);
    // The window of a program that has ended went with it: nothing more reaches the page.
    const never = () => new Promise<Answer>(() => {});
    const pass = () => this.host.call(command, args);
    try {
      const intercepted = this.intercepts.get(command)?.(args, pass);
      if (intercepted === undefined) {
        const hostLine = await this.host.callForLine(command, args);
        return hostLine === undefined ? never() : { hostLine };
      }
      return { result: (await intercepted) ?? null };
    } catch (failure) {
      if (!this.host.program.running) return never();
      return { error: failure instanceof Error ? failure.message : String(failure) };
    } finally {
      call.answered = now();
    }
  }
}
