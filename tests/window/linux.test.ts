// The program with its window on Linux: a real WebKit window on a display with a window manager,
// driven by key presses. Each step leaves a screenshot in build/<preset>/screenshots/.

import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { onWindows, underThreadSanitizer } from "../support/build";
import { Display } from "../support/display";
import type { Machine } from "../support/machine";
import { test } from "../support/test";
import { until } from "../support/wait";
import { copyFound, TITLE, windowEnv } from "../support/window";

const FOUND = "D:\\Darbai\\Ataskaita 2026.pdf";

/** The language that the page keeps in its local storage, read from the webview's profile. */
function storedLanguage(machine: Machine): string {
  const folder = machine.native(`${machine.dataFolder}\\webview\\localstorage`);
  const script = `
import sqlite3, sys
database = sqlite3.connect(sys.argv[1])
for (value,) in database.execute("SELECT value FROM ItemTable WHERE key = 'ruze.lang'"):
    print(bytes(value).decode("utf-16-le"), end="")`;
  const file = fs.readdirSync(folder).find((name) => name.endsWith(".localstorage"));
  return execFileSync("python3", ["-c", script, join(folder, file!)], { encoding: "utf8" });
}

test.skipIf(onWindows || underThreadSanitizer)(
  "the window finds, copies, hides and returns, and keeps its language",
  async ({ machine }) => {
    const display = await Display.start();
    try {
      machine.addDrive("D");
      machine.writeAll({ [FOUND]: "%PDF", "D:\\Darbai\\kita.txt": "", "D:\\Nuotraukos\\": "" });
      machine.writeSettings({ drives: { D: true }, minimize_to_tray: true });
      const env = windowEnv(machine, display);
      const first = await machine.spawn("krv-duvoro", [], env);
      const window = await display.window(TITLE);
      expect(await display.size(window)).toEqual({ width: 1280, height: 800 });
      await until("the walk of D:", () => machine.log().includes("D:\\: walked"));
      expect(machine.log()).toContain("hotkey Ctrl+Alt+Space registered");
      await copyFound(display, "ataskaita 2026", FOUND);
      await display.screenshot("linux-1-found");

      const mapped = (state: string) =>
        until(`the window ${state}`, async () => (await display.mapState(window)) === state);
      await display.keys("ctrl+alt+space");
      await mapped("IsUnMapped");
      await display.keys("ctrl+alt+space");
      await mapped("IsViewable");
      await until("the window in front", async () => (await display.activeWindow()) === window);

      // Closed to the tray, the program runs on, and a second start brings the window back.
      await display.keys("alt+F4");
      await mapped("IsUnMapped");
      const second = await machine.spawn("krv-duvoro", [], env);
      expect((await second.exited).code).toBe(0);
      await mapped("IsViewable");
      expect(first.running).toBe(true);

      // Settings, then past the drives, folders, groups, shares and content to the language list.
      await display.keys("ctrl+3", ...Array(11).fill("Tab"), "e");
      await until("English kept", () => {
        try {
          return storedLanguage(machine) === "en";
        } catch {
          return false;
        }
      });
      first.process.kill("SIGTERM");
      expect((await first.exited).code).toBe(0);
      expect(machine.log()).toMatch(/shutting down[^]*index saved/);
      expect(machine.exists(`${machine.dataFolder}\\index.bin`)).toBe(true);

      // Now closing the window ends the program.
      machine.writeSettings({ drives: { D: true }, minimize_to_tray: false });
      const again = await machine.spawn("krv-duvoro", [], env);
      await display.window(TITLE);
      await copyFound(display, "kita", "D:\\Darbai\\kita.txt");
      await display.screenshot("linux-2-english-after-restart");
      expect(storedLanguage(machine)).toBe("en");
      await display.keys("alt+F4");
      expect((await again.exited).code).toBe(0);
      expect(machine.log().match(/shutting down/g)).toHaveLength(2);
    } finally {
      await machine.killPrograms();
      await display.dispose();
    }
  },
);

/** The processes started by `pid`, and theirs, whose command line holds `name`. */
function descendantsNamed(pid: number, name: string): number[] {
  const children = new Map<number, number[]>();
  for (const entry of fs.readdirSync("/proc").filter((entry) => /^\d+$/.test(entry))) {
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // Ended meanwhile.
    }
  }
  const found: number[] = [];
  for (const queue = [...(children.get(pid) ?? [])]; queue.length > 0;) {
    const child = queue.shift()!;
    queue.push(...(children.get(child) ?? []));
    try {
      if (fs.readFileSync(`/proc/${child}/cmdline`, "utf8").includes(name)) found.push(child);
    } catch {
      // Ended meanwhile.
    }
  }
  return found;
}

test.skipIf(onWindows || underThreadSanitizer)(
  "a page whose process ends is loaded again",
  async ({ machine }) => {
    const display = await Display.start();
    try {
      machine.addDrive("D");
      machine.writeAll({ [FOUND]: "%PDF", "D:\\Darbai\\kita.txt": "" });
      machine.writeSettings({ drives: { D: true } });
      const program = await machine.spawn("krv-duvoro", [], windowEnv(machine, display));
      await display.window(TITLE);
      await copyFound(display, "ataskaita", FOUND);

      const pages = descendantsNamed(program.process.pid!, "WebKitWebProcess");
      expect(pages).toHaveLength(1);
      process.kill(pages[0]!, "SIGKILL");
      await copyFound(display, "kita", "D:\\Darbai\\kita.txt");
      expect(machine.log()).toContain("the page's process has ended; loading the page again");
    } finally {
      await machine.killPrograms();
      await display.dispose();
    }
  },
);

test.skipIf(onWindows)(
  "without a display the user is told, and the program ends with 1",
  async ({ machine }) => {
    const program = await machine.spawn("krv-duvoro", [], windowEnv(machine));
    const { code, stderr } = await program.exited;
    expect(code).toBe(1);
    expect(stderr).toContain("KRV Duvoro: there is no display to open a window on");
    expect(machine.log()).toContain(
      "ERROR [krv_duvoro] cannot start the user interface: there is no display to open a window on",
    );
  },
);
