// The machine of most page tests: drive D holding a few files, indexed.

import { expect } from "vitest";
import type { ProgramWindow } from "../support/browser";
import { Headless } from "../support/headless";
import type { Files, Machine } from "../support/machine";

export async function hostOfDrive(machine: Machine, files: Files): Promise<Headless> {
  machine.addDrive("D");
  machine.writeAll(files);
  machine.writeSettings({ drives: { D: true } });
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  return host;
}

/** Ends a test: the page must have had no problem, and the host must end cleanly. */
export async function closeAll(app: ProgramWindow, host: Headless): Promise<void> {
  expect(app.problems).toEqual([]);
  await app.close();
  await host.close();
}
