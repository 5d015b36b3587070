// The Windows program under Wine. Wine has no WebView2, so the window's host meets a stand-in for
// the loader (tests/webview_double/), which plays a page and writes down what the host did to it.

import * as fs from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { expect } from "vitest";
import { binFolder, onWindows } from "../support/build";
import { Display } from "../support/display";
import type { Machine } from "../support/machine";
import type { Exit, Program } from "../support/program";
import { test } from "../support/test";
import { until } from "../support/wait";

const PROGRAM = "C:\\program\\krv-duvoro.exe";
const TRANSCRIPT = "C:\\program\\webview-transcript.txt";
const ORIGIN = "http://krv-duvoro.localhost";

/**
 * The program in a folder of its own, beside the stand-in for the loader and the files that tell
 * the stand-in what to do (its source names them), each with its text.
 */
function installWithLoader(machine: Machine, plan: Record<string, string> = {}) {
  machine.mkdir("C:\\program");
  fs.copyFileSync(join(binFolder, "krv-duvoro.exe"), machine.native(PROGRAM));
  fs.copyFileSync(
    join(binFolder, "webview-double.dll"),
    machine.native("C:\\program\\WebView2Loader.dll"),
  );
  for (const [name, text] of Object.entries(plan)) machine.write(`C:\\program\\${name}`, text);
}

function transcript(machine: Machine): string[] {
  return machine.exists(TRANSCRIPT) ? machine.read(TRANSCRIPT).split("\n") : [];
}

function linesAfter(lines: string[], marker: string): string[] {
  return lines.slice(lines.indexOf(marker) + 1);
}

test("--version is printed wherever it stands, and wins over the update", async ({ machine }) => {
  const program = await machine.spawn("krv-duvoro", ["--check-update-and-apply", "--version"]);
  expect(await program.exited).toMatchObject({ code: 0, stdout: "0.2.0\n" });
  expect(machine.log()).toBe("");
});

test.runIf(onWindows).for([
  { option: "--version", lines: ["0.2.0"], code: 0 },
  {
    option: "--check-update-and-apply",
    lines: ["KRV Duvoro 0.2.0 - feed C:\\feed", "error: not installed"],
    code: 1,
  },
])(
  "typed in a console, $option writes there, and into a redirection instead of it",
  async ({ option, lines, code }, { machine }) => {
    // A console window gives a program with a window no streams: it has to find the console.
    machine.env.KRVDUVORO_FEED = "C:\\feed";
    const program = machine.wine?.programPath("krv-duvoro") ?? "";
    const typed = await machine.spawn("console-parent", [program, option]);
    expect((await typed.exited).stdout).toBe([...lines, `exit ${code}`, ""].join("\n"));

    const redirected = await machine.spawn("console-parent", [program, option], {
      DUVORO_REDIRECT: "C:\\out.txt",
    });
    expect((await redirected.exited).stdout).toBe(`exit ${code}\n`);
    expect(machine.read("C:\\out.txt")).toBe([...lines, ""].join("\n"));
    expect(machine.log()).toBe("");
  },
);

test.runIf(onWindows)("the program stands alone, without a console, with its resources", () => {
  const image = fs.readFileSync(join(binFolder, "krv-duvoro.exe"));
  const header = image.readUInt32LE(0x3c);
  const GUI_SUBSYSTEM = 2;
  expect(image.readUInt16LE(header + 24 + 68)).toBe(GUI_SUBSYSTEM);
  // Aware of Terminal Server: on a remote desktop host, the system's own Windows folder.
  const TERMINAL_SERVER_AWARE = 0x8000;
  expect(image.readUInt16LE(header + 24 + 70) & TERMINAL_SERVER_AWARE).toBe(TERMINAL_SERVER_AWARE);
  expect(image.includes("GetSystemWindowsDirectoryW")).toBe(true);
  expect(image.includes("GetWindowsDirectoryW")).toBe(false);
  for (const library of ["libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"]) {
    expect(image.includes(library)).toBe(false);
  }
  expect(image.includes('level="asInvoker"')).toBe(true);
  expect(image.includes(">PerMonitorV2</dpiAwareness>")).toBe(true);
  expect(
    image.includes(Buffer.from("KRV Duvoro - instant file search for Windows", "utf16le")),
  ).toBe(true);
});

test.runIf(onWindows)(
  "the WebView2 host serves the packaged page, and nothing else",
  async ({ machine }) => {
    installWithLoader(machine, { "quit-from-tray": "" });
    machine.writeSettings({ minimize_to_tray: true });
    const program = await machine.spawn(PROGRAM);
    expect((await program.exited).code).toBe(0);
    const lines = transcript(machine);
    const page = `${ORIGIN}/index.html`;

    expect(lines[0]).toBe(`environment browser (null) profile ${machine.dataFolder}\\webview`);
    expect(lines).toEqual(
      expect.arrayContaining([
        "setting scripts on",
        "setting messages on",
        "setting status bar off",
        "setting dev tools off",
        "setting zoom off",
        `resource filter ${ORIGIN}/* context 0`,
        expect.stringMatching(/^start script \d+ bytes defining the bridge$/),
        // The window's inside, at the size of the page's design.
        "bounds 1280x800",
        `navigate ${page}`,
        `navigation ${page} allowed`,
        "navigation https://example.com/ cancelled",
        "new window https://example.com/popup refused",
        expect.stringMatching(new RegExp(`^resource ${page} 200 OK \\d+ bytes$`)),
        "body is the page",
        `resource ${ORIGIN}/assets/../../windows/win.ini 404 Not Found 9 bytes`,
        `resource ${ORIGIN}/C:/windows/win.ini 404 Not Found 9 bytes`,
        'posted {"id":1,"result":"0.2.0"}',
        'posted {"id":3,"error":"Command nope not found"}',
        expect.stringMatching(
          /^posted \{"event":"index-changed","payload":\{"generation":\d+\}\}$/,
        ),
      ]),
    );
    // The page's own policy, sent with the page.
    const headers = lines[lines.findIndex((line) => line.startsWith(`resource ${page}`)) + 1];
    expect(headers).toBe(
      "headers Content-Type: text/html; charset=utf-8 | Content-Security-Policy: default-src " +
        "'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src ipc: " +
        `http://ipc.krv-duvoro.localhost`,
    );
    // A message from another origin is never answered.
    expect(lines.filter((line) => line.includes('"id":2'))).toEqual([]);
    // The window fills itself with the page whenever its size changes. The tray icon hides the
    // window that the user sees in front, although pressing the icon has made the taskbar or the
    // overflow the foreground window, and long before the press for the overflow, and windows that
    // do not cover it lie above it; it brings back one that is hidden or covered, and Enter on the
    // icon, told twice, does what one click does. Its menu opens
    // in front, at the icon, is followed by a message, and gives the keyboard back to the
    // notification area after Escape. It ends the program, which closes the page last.
    expect(linesAfter(lines, "resizing the window")[0]).toMatch(/^bounds \d+x\d+$/);
    const windowSteps = linesAfter(lines, "resizing the window")
      .filter((line) =>
        /^(visible|clicking|pressing|the |another|opening|closing|choosing|closed|tray icon focus)/.test(
          line,
        ),
      )
      .filter((line, i, all) => line !== all[i - 1]);
    expect(windowSteps).toEqual([
      "visible on",
      "the windows over ours leave it in sight",
      "clicking the tray icon",
      "the taskbar in front",
      "visible off",
      "clicking the tray icon",
      "the taskbar in front",
      "visible on",
      "opening the overflow",
      "the overflow in front",
      "clicking the tray icon in the overflow",
      "visible off",
      "pressing Enter on the tray icon",
      "the overflow in front",
      "visible on",
      "the window in front",
      "another window in front",
      "opening the overflow",
      "the overflow in front",
      "clicking the tray icon in the overflow",
      "the window in front",
      "opening the tray menu",
      "the tray's menu opens in front",
      "the tray's menu opens at the icon",
      "pressing Escape in the tray menu",
      "tray icon focus back to the notification area",
      "the tray hears again after its menu",
      "closing the window",
      "visible off",
      "choosing Quit in the tray menu",
      "closed",
    ]);
    expect(lines.filter((line) => line.startsWith("tray icon add"))).toEqual(["tray icon add"]);
    expect(lines).toContain("tray icon version 4");

    const log = machine.log();
    expect(log).toContain("hotkey Ctrl+Alt+Space registered");
    expect(log).not.toContain("tray icon unavailable");
    expect(log).toContain("shutting down");
  },
);

test.runIf(onWindows)(
  "a tray icon that the notification area refuses is added when the taskbar comes, or a moment later",
  async ({ machine }) => {
    installWithLoader(machine, { "refuse-tray-icon": "", "quit-from-tray": "" });
    machine.writeSettings({ minimize_to_tray: true });
    const program = await machine.spawn(PROGRAM);
    expect((await program.exited).code).toBe(0);
    const lines = transcript(machine);
    // Refused at first and when the taskbar was made again; the timer's try, in the end.
    expect(lines.filter((line) => line.startsWith("tray icon add"))).toEqual([
      "tray icon add refused",
      "tray icon add refused",
      "tray icon add",
    ]);
    expect(linesAfter(lines, "tray icon add")).toContain("tray icon version 4");
    expect(linesAfter(lines, "tray icon add")).toContain("choosing Quit in the tray menu");
    const log = machine.log();
    expect(log.match(/WARN .*tray icon not added yet/g)).toHaveLength(1);
    expect(log).toContain("tray icon added");
    expect(log).not.toContain("tray icon unavailable");
  },
);

test.runIf(onWindows)(
  "one instance: a second start brings its window back, not a namesake, the hotkey hides it, a restarted one waits",
  async ({ machine }) => {
    // Wine sees a key press only while one of its windows has the focus, which takes a window
    // manager: a display of its own.
    const display = await Display.start();
    try {
      installWithLoader(machine);
      machine.writeSettings({ minimize_to_tray: true });
      const first = await machine.spawn(PROGRAM, [], display.env());
      const environments = () =>
        transcript(machine).filter((line) => line.startsWith("environment"));
      const afterClosing = () => linesAfter(transcript(machine), "closing the window");
      await until("the window closed to the tray", () => afterClosing().includes("visible off"));

      // A folder of the same name open in Explorer has a window of the same title, on top. Wine's
      // Explorer finds no folder in a profile without a desktop.
      machine.mkdir("C:\\KRV Duvoro");
      machine.mkdir(`${machine.settingsFolder.split("\\AppData\\")[0]}\\Desktop`);
      await machine.spawn("C:\\windows\\explorer.exe", ["C:\\KRV Duvoro"], display.env());
      await until("the folder's window", async () =>
        (await display.x("xdotool", "search", "--class", "explorer", "getwindowname", "%@"))
          .split("\n")
          .includes("KRV Duvoro"),
      );

      const second = await machine.spawn(PROGRAM, [], display.env());
      expect((await second.exited).code).toBe(0);
      await until("the window shown again", () => afterClosing().includes("visible on"));
      expect(environments()).toHaveLength(1);
      // Asked by a message that an elevated instance hears from a normal start too.
      expect(afterClosing()).toContain(
        "the window hears krv-duvoro-show, which its message filter lets through",
      );

      await until("the window hidden by the hotkey", async () => {
        await display.keys("ctrl+alt+space");
        return afterClosing().lastIndexOf("visible off") > afterClosing().indexOf("visible on");
      });

      // Without waiting, it would have found the first one and ended at once.
      const restarted = await machine.spawn(PROGRAM, ["--restarted"], display.env());
      await first.kill();
      await until("the restarted instance's window", () => environments().length === 2);
      expect(restarted.running).toBe(true);
    } finally {
      await machine.killPrograms();
      await display.dispose();
    }
  },
);

test.runIf(onWindows)(
  "a second start while the first is still starting waits for its window, and brings it forward",
  async ({ machine }) => {
    try {
      installWithLoader(machine, { "wait-environment": "" });
      machine.writeSettings({ minimize_to_tray: true });
      const first = await machine.spawn(PROGRAM);
      await until("the first waiting for the runtime", () =>
        transcript(machine).some((line) => line.startsWith("environment")),
      );
      const second = await machine.spawn(PROGRAM);
      // Finding no window, it would end within a second or two; nothing else tells that it waits.
      await sleep(5000);
      expect(second.running).toBe(true);

      machine.write("C:\\program\\environment-go", "");
      expect((await second.exited).code).toBe(0);
      await until(
        () => `the window in front again: ${transcript(machine).join(" | ")}`,
        () =>
          linesAfter(transcript(machine), "the taskbar in front").includes("the window in front"),
      );
      expect(first.running).toBe(true);
    } finally {
      await machine.killPrograms();
    }
  },
);

test.runIf(onWindows)(
  "a second start while the first is still starting takes its place when the first ends",
  async ({ machine }) => {
    try {
      installWithLoader(machine, { "wait-environment": "" });
      machine.writeSettings({ minimize_to_tray: true });
      const environments = () =>
        transcript(machine).filter((line) => line.startsWith("environment"));
      const first = await machine.spawn(PROGRAM);
      await until("the first waiting for the runtime", () => environments().length === 1);
      const second = await machine.spawn(PROGRAM);
      // Nothing tells that it waits: a moment for it to find the first.
      await sleep(5000);
      expect(second.running).toBe(true);

      // WebView2 missing, or a crash, before the window is open.
      await first.kill();
      await until("the second one starting", () => environments().length === 2 || !second.running);
      expect(second.running).toBe(true);

      // It is the instance now: a third start waits for its window, and brings it forward.
      const third = await machine.spawn(PROGRAM);
      machine.write("C:\\program\\environment-go", "");
      expect((await third.exited).code).toBe(0);
      await until("the window in front", () => {
        const lines = transcript(machine);
        return lines.slice(lines.lastIndexOf(environments()[1]!)).includes("the window in front");
      });
      expect(second.running).toBe(true);
      expect(environments()).toHaveLength(2);
    } finally {
      await machine.killPrograms();
    }
  },
);

test.runIf(onWindows)(
  "two starts at once leave one instance, whose window is brought forward",
  async ({ machine }) => {
    try {
      installWithLoader(machine, { "wait-environment": "" });
      machine.writeSettings({ minimize_to_tray: true });
      const starts = await Promise.all([machine.spawn(PROGRAM), machine.spawn(PROGRAM)]);
      await until("one waiting for the runtime", () =>
        transcript(machine).some((line) => line.startsWith("environment")),
      );
      machine.write("C:\\program\\environment-go", "");
      const ended = await Promise.race(starts.map((start) => start.exited));
      expect(ended.code).toBe(0);
      await until(
        () => `the window in front: ${transcript(machine).join(" | ")}`,
        () =>
          linesAfter(transcript(machine), "the taskbar in front").includes("the window in front"),
      );
      expect(starts.filter((start) => start.running)).toHaveLength(1);
      expect(transcript(machine).filter((line) => line.startsWith("environment"))).toHaveLength(1);
    } finally {
      await machine.killPrograms();
    }
  },
);

test.runIf(onWindows).for([
  { missing: "loader", message: /WebView2Loader\.dll is missing or damaged/ },
  { missing: "runtime", message: /the Microsoft Edge WebView2 Runtime was not found\. Install it/ },
])("without the $missing a message box says what to install", async (case_, { machine }) => {
  // The message box gets a display of its own, where the key press cannot reach another test.
  const display = await Display.start();
  try {
    // The built program has no loader beside it.
    if (case_.missing === "runtime") installWithLoader(machine, { "no-runtime": "" });
    const program = case_.missing === "runtime" ? PROGRAM : "krv-duvoro";
    const started = await machine.spawn(program, [], display.env());
    const box = await display.window("KRV Duvoro");
    await until("the log line", () => case_.message.test(machine.log()));
    expect(machine.log()).toMatch(/ERROR \[krv_duvoro\] cannot start the user interface: /);
    await display.screenshot(`windows-without-${case_.missing}`);
    await display.x("xdotool", "windowfocus", "--sync", box);
    await display.keys("Return");
    expect((await started.exited).code).toBe(1);
  } finally {
    await machine.killPrograms();
    await display.dispose();
  }
});

/** Presses Return in each window of the program's title until the program has ended. */
async function dismissMessageBox(display: Display, program: Program): Promise<Exit> {
  await until("the message box dismissed", async () => {
    const windows = (await display.x("xdotool", "search", "--name", "^KRV Duvoro$")).split("\n");
    for (const window of windows.filter((id) => id.trim() !== "")) {
      await display.x("xdotool", "windowfocus", "--sync", window);
      await display.keys("Return");
    }
    return !program.running;
  });
  return program.exited;
}

/** Starts the program beside a runtime that does as `plan` says, on a display of its own. */
async function startWithRuntime(
  machine: Machine,
  display: Display,
  plan: Record<string, string>,
): Promise<Program> {
  installWithLoader(machine, plan);
  machine.writeSettings({ minimize_to_tray: false });
  return machine.spawn(PROGRAM, [], display.env());
}

const UI_FAILED = /ERROR \[krv_duvoro\] cannot start the user interface: /;

test.runIf(onWindows).concurrent.for([
  { held: "environment", last: "environment browser" },
  { held: "controller", last: "controller for a window" },
])(
  "a runtime that never gives its $held is given up: a message, and the program ends",
  async (case_, { machine }) => {
    const display = await Display.start();
    try {
      const program = await startWithRuntime(machine, display, { [`hold-${case_.held}`]: "" });
      await until("the log line", () => UI_FAILED.test(machine.log()));
      expect(machine.log()).toContain(
        "the Microsoft Edge WebView2 Runtime has not started within 30 seconds",
      );
      expect(
        transcript(machine)
          .filter((line) => line !== "")
          .at(-1),
      ).toMatch(new RegExp(`^${case_.last}`));
      expect((await dismissMessageBox(display, program)).code).toBe(1);
    } finally {
      await machine.killPrograms();
      await display.dispose();
    }
  },
);

test.runIf(onWindows).concurrent.for([
  { what: "whose process ends", plan: "fail-render", report: "render process failed", times: 1 },
  { what: "that hangs", plan: "hang-render", report: "render process unresponsive", times: 3 },
])("a page $what is loaded again", async (case_, { machine }) => {
  const display = await Display.start();
  try {
    const program = await startWithRuntime(machine, display, { [case_.plan]: "" });
    expect((await program.exited).code).toBe(0);
    const lines = transcript(machine);
    // A hung page is given a few reports to answer again.
    const reload = lines.indexOf(`navigate ${ORIGIN}/index.html`, lines.indexOf(case_.report));
    expect(lines.slice(0, reload).filter((line) => line === case_.report)).toHaveLength(
      case_.times,
    );
    const afterFailure = lines.slice(reload);
    expect(afterFailure).toContain('posted {"id":1,"result":"0.2.0"}');
    // The same webview.
    expect(afterFailure.filter((line) => /^(environment|closed)/.test(line))).toEqual(["closed"]);
    expect(machine.log()).toMatch(/WARN .*(has ended|does not answer); loading the page again/);
  } finally {
    await machine.killPrograms();
    await display.dispose();
  }
});

test.runIf(onWindows)(
  "a page that ends at every load is given up as a browser process would be",
  async ({ machine }) => {
    const display = await Display.start();
    try {
      const program = await startWithRuntime(machine, display, { "fail-render": "always" });
      await until("the log line", () => UI_FAILED.test(machine.log()));
      expect(machine.log()).toContain(
        "cannot start the user interface: the Microsoft Edge WebView2 Runtime has stopped again",
      );
      expect((await dismissMessageBox(display, program)).code).toBe(1);
      const lines = transcript(machine);
      // Three times each webview: twice loaded again, then the webview is made again, once.
      const environments = lines.flatMap((line, i) => (line.startsWith("environment") ? [i] : []));
      expect(environments).toHaveLength(2);
      const failures = (from: number, to?: number) =>
        lines.slice(from, to).filter((line) => line === "render process failed").length;
      expect([failures(environments[0]!, environments[1]), failures(environments[1]!)]).toEqual([
        3, 3,
      ]);
      expect(machine.log()).toContain(
        "the page's process has ended, again and again; making the webview again",
      );
    } finally {
      await machine.killPrograms();
      await display.dispose();
    }
  },
);

test.runIf(onWindows)(
  "a page given up leaves the browser process its one new start",
  async ({ machine }) => {
    const display = await Display.start();
    try {
      const program = await startWithRuntime(machine, display, {
        "fail-render": "in the first webview",
        "fail-browser": "in the second webview",
      });
      // Given up, the program would wait in a message box.
      await until("the program's end", () => !program.running || UI_FAILED.test(machine.log()));
      expect(machine.log()).not.toMatch(UI_FAILED);
      expect((await program.exited).code).toBe(0);
      const lines = transcript(machine);
      expect(lines.filter((line) => line.startsWith("environment"))).toHaveLength(3);
      expect(linesAfter(lines, "browser process failed")).toContain(
        'posted {"id":1,"result":"0.2.0"}',
      );
      const log = machine.log();
      expect(log).toContain(
        "the page's process has ended, again and again; making the webview again",
      );
      expect(log).toContain("the browser process of WebView2 has ended; starting it again");
    } finally {
      await machine.killPrograms();
      await display.dispose();
    }
  },
);

test.runIf(onWindows).concurrent.for([
  { when: "once", plan: "", code: 0, error: null },
  {
    when: "and cannot start again",
    plan: "for good",
    code: 1,
    error:
      "the Microsoft Edge WebView2 Runtime has stopped, and starting it again failed: the " +
      "Microsoft Edge WebView2 Runtime was not found",
  },
  {
    when: "twice",
    plan: "always",
    code: 1,
    error: "the Microsoft Edge WebView2 Runtime has stopped again. Start this program again.",
  },
])(
  "a browser process that ends $when: the webview is made again once",
  async (case_, { machine }) => {
    const display = await Display.start();
    try {
      const program = await startWithRuntime(machine, display, { "fail-browser": case_.plan });
      if (case_.error) {
        await until("the log line", () => UI_FAILED.test(machine.log()));
        expect(machine.log()).toContain(`cannot start the user interface: ${case_.error}`);
        expect((await dismissMessageBox(display, program)).code).toBe(1);
      } else {
        expect((await program.exited).code).toBe(0);
      }
      const lines = transcript(machine);
      const environments = lines.filter((line) => line.startsWith("environment"));
      expect(environments).toHaveLength(2);
      const afterFailure = linesAfter(lines, "browser process failed");
      // The old webview is closed before the new one is asked for.
      expect(afterFailure.indexOf("closed")).toBeLessThan(afterFailure.indexOf(environments[1]!));
      if (case_.code === 0) {
        expect(afterFailure).toEqual(
          expect.arrayContaining([
            "controller for a window",
            `navigate ${ORIGIN}/index.html`,
            'posted {"id":1,"result":"0.2.0"}',
          ]),
        );
      }
      expect(machine.log()).toContain(
        "the browser process of WebView2 has ended; starting it again",
      );
    } finally {
      await machine.killPrograms();
      await display.dispose();
    }
  },
);
