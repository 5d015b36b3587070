// Files that change while the program runs: once the changes stop, the index shows the disk.

import * as fs from "node:fs";
import { expect } from "vitest";
import { onWindows } from "../support/build";
import { Headless, pathOf } from "../support/headless";
import type { Machine } from "../support/machine";
import { test } from "../support/test";

/**
 * Under Wine the watcher misses what happens two folders down, so there the changes stay near the
 * root: as far as Wine goes.
 */
const DEEPEST = onWindows ? 2 : Infinity;
const depth = (path: string) => path.split("\\").length - 1;

interface Names {
  /** The letters that names are made of. */
  letters: string;
  /** Whether a rename may also change only the letter case of a name. */
  respell: boolean;
}

/**
 * The same changes for the same seed, with names so few that they are reused all the time. Where
 * letter case does not matter, a name is taken as soon as it is taken in any letter case.
 */
function churn(
  machine: Machine,
  root: string,
  seed: number,
  steps: number,
  names: Names = { letters: "abcde", respell: false },
): void {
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
    const spelt = (path: string) =>
      (onWindows && all.find((other) => other.toLowerCase() === path.toLowerCase())) || path;
    const { letters } = names;
    const vacant = spelt(`${folders[roll(folders.length)]}\\${letters[roll(letters.length)]}`);
    const existing = all[roll(all.length)];
    const dice = roll(10);
    if (machine.exists(vacant)) continue;
    if (dice < 3 || !existing) {
      machine.write(spelt(`${vacant}.txt`), "x".repeat(roll(900)));
    } else if (dice < 5) {
      machine.mkdir(vacant);
    } else if (dice < 6) {
      machine.remove(existing);
    } else if (dice < 8) {
      if (isFolder(existing)) continue;
      machine.write(existing, "y".repeat(roll(900)));
    } else if (names.respell && dice === 9) {
      const respelt = existing.replace(/[^\\]*$/, (name) =>
        [...name].map((c) => (c === c.toLowerCase() ? c.toUpperCase() : c.toLowerCase())).join(""),
      );
      if (respelt !== existing && !machine.exists(respelt)) {
        machine.rename(existing, respelt);
      }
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

/** The size of every file below a folder, by path: as the disk has them, and as a search finds them. */
function sizesOnDisk(machine: Machine, folder: string): Record<string, number> {
  const files = machine.list(folder).filter((path) => fs.statSync(machine.native(path)).isFile());
  return Object.fromEntries(files.map((path) => [path, fs.statSync(machine.native(path)).size]));
}

async function sizesFound(host: Headless, folder: string): Promise<Record<string, number>> {
  const rows = await host.rows("file:", { matchPath: true });
  const below = rows.filter((row) => pathOf(row).startsWith(folder));
  return Object.fromEntries(below.map((row) => [pathOf(row), row.size]));
}

/**
 * Where letter case matters, as on Linux, a folder may hold both Pod and pod, and changes in either
 * stay in it. Under Wine it does not: there the twins are one folder, and what this shows is that a
 * rename that changes only the letter case respells the entry, also when it happens within the
 * span in which the watcher gathers its notices.
 */
test("names that differ only in letter case stay apart, and a change of case respells", async ({
  machine,
}) => {
  machine.addDrive("D");
  machine.writeAll({ "D:\\Pod\\a.txt": "1", "D:\\Pod\\b\\": "", "D:\\Pod\\B.txt": "22" });
  if (!onWindows) {
    machine.writeAll({ "D:\\pod\\a.txt": "333", "D:\\pod\\b\\A.txt": "", "D:\\POD\\": "" });
  }
  const twins: Names = { letters: "aAbB", respell: true };
  churn(machine, "D:\\", 1, 60, twins);
  const host = await Headless.start(machine);
  // Changes while the first walk runs, and after it.
  churn(machine, "D:\\", 2, 40, twins);
  await host.indexed("D:\\");
  churn(machine, "D:\\", 3, 200, twins);
  await expect.poll(() => host.pathsBelow("D:\\")).toEqual(machine.list("D:"));
  await expect.poll(() => sizesFound(host, "D:\\")).toEqual(sizesOnDisk(machine, "D:"));
  await host.close();
});
