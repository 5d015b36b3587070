// Which drives and shares are indexed, as the settings and the machine change under a running
// program.

import * as fs from "node:fs";
import { join } from "node:path";
import { expect } from "vitest";
import { Headless } from "../support/headless";
import { test } from "../support/test";

const rootsOf = async (host: Headless) => (await host.status()).volumes.map(({ root }) => root);

test("settings start and stop workers, and a drive may come and go", async ({ machine }) => {
  machine.addDrive("D");
  machine.addDrive("E");
  machine.addDrive("F", { removable: true });
  machine.writeAll({
    "D:\\d.txt": "d",
    "D:\\Skip\\s.txt": "s",
    "E:\\e.txt": "e",
    "F:\\f.txt": "f",
  });
  const host = await Headless.start(machine);
  await host.indexed("D:\\", "E:\\");
  // New fixed drives are indexed and a new removable one is not, until the user says so.
  expect(machine.readSettings().drives).toEqual({ C: false, D: true, E: true, F: false });
  expect(await host.paths("*.txt")).toEqual(["D:\\d.txt", "E:\\e.txt", "D:\\Skip\\s.txt"]);

  // A new excluded folder has the drive walked again without it.
  await host.changeSettings({ exclude: ["D:\\Skip"] });
  await expect.poll(() => host.paths("*.txt")).toEqual(["D:\\d.txt", "E:\\e.txt"]);

  await host.changeSettings({ drives: { C: false, D: true, E: false, F: true } });
  await host.indexed("F:\\");
  expect(await rootsOf(host)).toEqual(["D:\\", "F:\\"]);
  expect(await host.paths("*.txt")).toEqual(["D:\\d.txt", "F:\\f.txt"]);
  expect(machine.log()).toContain("volume e:\\ removed from the index");

  // The drive poller looks every ten seconds.
  machine.removeDrive("D");
  await host.statusWhen(({ volumes }) => volumes.every(({ root }) => root !== "D:\\"));
  expect(await host.paths("*.txt")).toEqual(["F:\\f.txt"]);
  fs.writeFileSync(join(machine.folder, "disk-D", "later.txt"), "");
  machine.addDrive("D");
  await host.indexed("D:\\");
  expect(await host.paths("*.txt")).toEqual(["D:\\d.txt", "F:\\f.txt", "D:\\later.txt"]);
  expect(machine.log()).toContain("drive list changed; reconciling volumes");
  await host.close();
});

test("a share that cannot be reached keeps its files until it returns", async ({ machine }) => {
  const share = "\\\\nas\\docs";
  machine.writeAll({ [`${share}\\plan.txt`]: "p", [`${share}\\Old\\notes.txt`]: "n" });
  machine.writeSettings({ smb: [{ path: share, enabled: true, rescan_minutes: 60 }] });
  let host = await Headless.start(machine);
  await host.indexed(`${share}\\`);
  expect(await host.paths("*.txt")).toEqual([`${share}\\Old\\notes.txt`, `${share}\\plan.txt`]);
  await host.close();

  machine.rename(share, "\\\\nas\\away");
  host = await Headless.start(machine);
  const away = await host.statusWhen(({ volumes }) => volumes[0]?.state === "error");
  expect(away.volumes[0]).toMatchObject({ root: `${share}\\`, kind: "smb", entries: 4 });
  expect(away.volumes[0].error).toMatch(/^cannot read \\\\nas\\docs\\: \S/);
  expect(await host.paths("*.txt")).toEqual([`${share}\\Old\\notes.txt`, `${share}\\plan.txt`]);
  await host.close();

  machine.rename("\\\\nas\\away", share);
  machine.remove(`${share}\\Old`);
  host = await Headless.start(machine);
  await host.indexed(`${share}\\`);
  expect((await host.status()).volumes[0].error).toBeUndefined();
  expect(await host.paths("*.txt")).toEqual([`${share}\\plan.txt`]);
  await host.close();
});
