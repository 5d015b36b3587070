// A private X display with a window manager, for one test: its windows, focus, keyboard and
// clipboard are apart from every other test's. Keys are pressed through the X server's test
// extension, as a keyboard would press them.

import { execFile, spawn, type ChildProcess } from "node:child_process";
import { once } from "node:events";
import * as fs from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { promisify } from "node:util";
import { binFolder } from "./build";
import { until } from "./wait";

const run = promisify(execFile);

export type MapState = "IsViewable" | "IsUnMapped" | "IsUnviewable";

export class Display {
  private constructor(
    readonly name: string,
    private readonly server: ChildProcess,
    private readonly windowManager: ChildProcess,
  ) {}

  static async start(): Promise<Display> {
    const server = spawn(
      "Xvfb",
      ["-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"],
      { stdio: ["ignore", "pipe", "ignore"] },
    );
    const [number] = (await once(createInterface(server.stdout!), "line")) as [string];
    const name = `:${number.trim()}`;
    const windowManager = spawn("openbox", [], {
      env: { ...process.env, DISPLAY: name },
      stdio: "ignore",
    });
    const display = new Display(name, server, windowManager);
    // Openbox has started once it owns the screen's window manager selection.
    await until("the window manager", async () =>
      (await display.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")).includes("window id"),
    );
    return display;
  }

  /** What a program needs to open its windows here. */
  env(): NodeJS.ProcessEnv {
    return { DISPLAY: this.name };
  }

  /** Runs an X client on this display and gives what it printed. */
  async x(program: string, ...args: string[]): Promise<string> {
    const env = { ...process.env, ...this.env() };
    try {
      return (await run(program, args, { env })).stdout;
    } catch (error: any) {
      return error.stdout ?? "";
    }
  }

  /** The id of the top-level window with exactly that title, once there is one. */
  window(title: string): Promise<string> {
    const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`;
    return until(`a window titled ${title}`, async () => {
      const ids = (await this.x("xdotool", "search", "--name", pattern)).split("\n");
      return ids.find((id) => id.trim() !== "");
    });
  }

  async size(window: string): Promise<{ width: number; height: number }> {
    const info = await this.x("xwininfo", "-id", window);
    const number = (label: string) => Number(new RegExp(`${label}: +(\\d+)`).exec(info)?.[1]);
    return { width: number("Width"), height: number("Height") };
  }

  async mapState(window: string): Promise<MapState | "gone"> {
    const info = await this.x("xwininfo", "-id", window);
    return (/Map State: (\w+)/.exec(info)?.[1] as MapState) ?? "gone";
  }

  async activeWindow(): Promise<string> {
    return (await this.x("xdotool", "getactivewindow")).trim();
  }

  /** Presses and releases each, in turn: "ctrl+alt+space", "Down". */
  async keys(...keys: string[]): Promise<void> {
    await this.x("xdotool", "key", "--delay", "40", ...keys);
  }

  async type(text: string): Promise<void> {
    await this.x("xdotool", "type", "--delay", "40", text);
  }

  /** The text on the clipboard, or "" when nobody offers one. */
  async clipboard(): Promise<string> {
    return this.x("xclip", "-o", "-selection", "clipboard");
  }

  /** Saves the whole screen as build/<preset>/screenshots/NAME.png, and returns its path. */
  async screenshot(name: string): Promise<string> {
    const folder = join(binFolder, "..", "screenshots");
    fs.mkdirSync(folder, { recursive: true });
    const path = join(folder, `${name}.png`);
    const env = { ...process.env, ...this.env() };
    await run("sh", ["-c", 'xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$0"', path], {
      env,
    });
    return path;
  }

  async dispose(): Promise<void> {
    for (const child of [this.windowManager, this.server]) {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill();
        await once(child, "exit");
      }
    }
  }
}
