// The program with its window on Linux: what it needs to run apart from the desktop of this
// machine, and how a user finds a file in it.

import * as fs from "node:fs";
import { join } from "node:path";
import type { Display } from "./display";
import type { Machine } from "./machine";
import { until } from "./wait";

export const TITLE = "KRV Duvoro";

/** The environment of the program: the display, if any, and a lock of this machine's own. */
export function windowEnv(machine: Machine, display?: Display): NodeJS.ProcessEnv {
  const runtime = join(machine.folder, "runtime");
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  return {
    DISPLAY: display?.name ?? "",
    XDG_RUNTIME_DIR: runtime,
    // No accessibility bus and no session bus: nothing outlives the test.
    NO_AT_BRIDGE: "1",
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
  };
}

/** Searches and copies the first result, again until the page has loaded and found it. */
export async function copyFound(display: Display, query: string, path: string): Promise<void> {
  await until(`${path} on the clipboard`, async () => {
    await display.keys("ctrl+f", "ctrl+a");
    await display.type(query);
    // Enter searches at once and closes the suggestions, and Down goes to the results. Escape
    // would clear the box instead while the suggestions are not shown yet.
    await display.keys("Return", "Down", "ctrl+c");
    return (await display.clipboard()) === path;
  });
}
