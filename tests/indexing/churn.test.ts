// Files that change while the program runs: once the changes stop, the index shows the disk.

import * as fs from "node:fs";
import { expect } from "vitest";
import { onWindows } from "../support/build";
import { Headless } from "../support/headless";
import type { Machine } from "../support/machine";
import { test } from "../support/test";

/**
 * Under Wine the watcher misses what happens two folders down, so there the changes stay near the
 * root: as far as Wine goes.
 */
const DEEPEST = onWindows ? 2 : Infinity;
const depth = (path: string) => path.split("\\").length - 1;

/** The same changes for the same seed, with names so few that they are reused all the time. */
function churn(machine: Machine, root: string, seed: number, steps: number): void {
  let state = seed;
  const roll = (sides: number) => {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    return state % sides;
  };
  for (let step = 0; step < steps; step++) {
    const all = machine.list(root).filter((path) => depth(path) <= DEEPEST);
    const isFolder = (path: string) => fs.statSync(machine.native(path)).isDirectory();
    const folders = [
      root.replace(/\\$/, ""),
      ...all.filter((path) => isFolder(path) && depth(path) < DEEPEST),
    ];
    const vacant = `${folders[roll(folders.length)]}\\${"abcde"[roll(5)]}`;
    const existing = all[roll(all.length)];
    const dice = roll(10);
    if (machine.exists(vacant)) continue;
    if (dice < 3 || !existing) {
      machine.write(`${vacant}.txt`, "x".repeat(roll(900)));
    } else if (dice < 5) {
      machine.mkdir(vacant);
    } else if (dice < 6) {
      machine.remove(existing);
    } else if (dice < 8) {
      if (isFolder(existing)) continue;
      machine.write(existing, "y".repeat(roll(900)));
    } else if (!vacant.startsWith(`${existing}\\`)) {
      machine.rename(existing, vacant);
    }
  }
}

test("after churn the results equal the disk", async ({ machine }) => {
  machine.addDrive("D");
  churn(machine, "D:\\", 1, 60);
  const host = await Headless.start(machine);
  // Changes while the first walk runs, and after it.
  churn(machine, "D:\\", 2, 40);
  await host.indexed("D:\\");
  churn(machine, "D:\\", 3, 200);
  await expect.poll(() => host.pathsBelow("D:\\")).toEqual(machine.list("D:"));

  // Sizes too, which only a change of content tells.
  const sizes = async () =>
    Object.fromEntries(
      (await host.rows("*.txt", { matchPath: true })).map((r) => [r.name, r.size]),
    );
  machine.write("D:\\sized.txt", "z".repeat(1234));
  await expect.poll(sizes).toMatchObject({ "sized.txt": 1234 });
  await host.close();
});
