// What a start finds of the runs before it: index.bin, whether the run ended well or was killed,
// and what is kept when the files cannot be written.

import * as fs from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";
import { expect } from "vitest";
import { Headless, type HostLine } from "../support/headless";
import type { Machine } from "../support/machine";
import { fillDisk, mountSmallDisk } from "../support/ntfs_drive";
import { test } from "../support/test";

/** Many small folders, so that a walk takes a while. */
function manyFiles(machine: Machine, root: string, folders: number, perFolder = 20): void {
  for (let folder = 0; folder < folders; folder++) {
    const native = machine.native(`${root}\\f${folder}`);
    fs.mkdirSync(native, { recursive: true });
    for (let file = 0; file < perFolder; file++) fs.writeFileSync(`${native}/n${file}.dat`, "");
  }
}

/** Waits for start-up to announce the index it loaded; a search before that finds nothing. */
const loadedIndex = (host: Headless) =>
  new Promise<void>((resolve) =>
    host.onLine((line) => line.event === "index-changed" && resolve()),
  );

const isWalked = (root: string) => (line: HostLine) =>
  line.event === "index-status" &&
  line.payload.volumes.some((v: any) => v.root === root && v.progress === 1);

test("a restart answers from index.bin before any scan ends", async ({ machine }) => {
  machine.addDrive("D");
  manyFiles(machine, "D:\\Big", 3000);
  machine.write("D:\\gone soon.txt", "");
  let host = await Headless.start(machine);
  await host.indexed("D:\\");
  await host.close();
  expect(machine.log()).toMatch(/index saved in \d+ ms/);

  machine.remove("D:\\gone soon.txt");
  host = await Headless.start(machine);
  await loadedIndex(host);
  const { total } = await host.search("gone soon");
  // Start-up announces the loaded index before it starts any worker.
  const announced = host.lines.findIndex((line) => line.event === "index-changed");
  const walked = host.lines.findIndex(isWalked("D:\\"));
  expect(walked === -1 || walked > announced).toBe(true);
  // The walk of 60,000 files takes longer than one search: only index.bin can answer it. Its rows
  // are not asked for, since the walk's commit, which may come first where searches are slow, gives
  // the entries new ids.
  expect(total).toBe(1);
  expect(machine.log()).toMatch(/loaded index: \d+ entries/);

  await host.indexed("D:\\");
  expect(await host.paths("gone soon")).toEqual([]);
  await host.close();
});

test("after kill -9 at any moment the next start loads a whole index", async ({ machine }) => {
  machine.addDrive("D");
  manyFiles(machine, "D:\\Base", 100);
  for (let round = 0; round < 6; round++) {
    const host = await Headless.start(machine);
    await host.indexed("D:\\");
    // Some rounds are killed while their last changes are being applied, others while saving.
    machine.write(`D:\\Round\\${round}.txt`, `${round}`);
    if (round > 0) machine.remove(`D:\\Round\\${round - 1}.txt`);
    if (round % 2) host.program.process.stdin.end();
    await sleep(round * 15);
    await host.program.kill();
  }
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  await expect.poll(() => host.pathsBelow("D:\\")).toEqual(machine.list("D:"));
  await host.close();
  expect(machine.log()).not.toContain("index file unreadable");
  expect(machine.exists(`${machine.dataFolder}\\index.bin.bad`)).toBe(false);
});

test("a damaged index.bin is put aside and the drives are scanned again", async ({ machine }) => {
  machine.addDrive("D");
  machine.write("D:\\kept.txt");
  let host = await Headless.start(machine);
  await host.indexed("D:\\");
  await host.close();

  const index = `${machine.dataFolder}\\index.bin`;
  const bytes = fs.readFileSync(machine.native(index));
  bytes[bytes.length - 1] ^= 0xff;
  fs.writeFileSync(machine.native(index), bytes);
  host = await Headless.start(machine);
  await host.indexed("D:\\");
  expect(await host.paths("kept")).toEqual(["D:\\kept.txt"]);
  await host.close();
  expect(machine.log()).toContain("index file unreadable (");
  expect(fs.readFileSync(machine.native(`${index}.bad`))).toEqual(bytes);
});

// Root may write anywhere, so a folder that cannot be written is made with a file in its way.
test("files that cannot be written leave the old ones in place", async ({ machine }) => {
  machine.addDrive("D");
  machine.write("D:\\first.txt");
  let host = await Headless.start(machine);
  await host.indexed("D:\\");
  await host.close();
  const index = machine.native(`${machine.dataFolder}\\index.bin`);
  const oldIndex = fs.readFileSync(index);

  // The temporary files of both saves are folders that cannot be replaced.
  machine.write(`${machine.dataFolder}\\index.bin.tmp\\in the way`);
  machine.write(`${machine.settingsFolder}\\settings.json.tmp\\in the way`);
  const oldSettings = machine.read(`${machine.settingsFolder}\\settings.json`);
  machine.write("D:\\second.txt");
  host = await Headless.start(machine);
  await host.indexed("D:\\");
  await expect(host.changeSettings({ show_hidden: true })).rejects.toThrow(/\S/);
  // In force all the same, though not on the disk.
  expect((await host.call("get_settings")).show_hidden).toBe(true);
  await host.close();

  expect(fs.readFileSync(index)).toEqual(oldIndex);
  expect(machine.read(`${machine.settingsFolder}\\settings.json`)).toBe(oldSettings);
  expect(machine.log()).toContain("saving index on exit failed: ");

  machine.remove(`${machine.dataFolder}\\index.bin.tmp`);
  host = await Headless.start(machine);
  // Asked only once the walk is in: its commit gives the entries new ids, which a result taken
  // from the loaded index would then name wrongly.
  await host.indexed("D:\\");
  expect(await host.paths("first")).toEqual(["D:\\first.txt"]);
  await host.close();
  // With the way clear, the exit saves again: the file now holds second.txt too.
  expect(fs.readFileSync(index)).not.toEqual(oldIndex);
});

test("a full disk keeps the old files and says why", async ({ machine }) => {
  const unmountData = mountSmallDisk(machine, machine.dataFolder, 8);
  if (!unmountData) return console.warn("skipped: this machine cannot mount disk images");
  const unmountSettings = mountSmallDisk(machine, machine.settingsFolder, 2)!;
  try {
    machine.writeSettings({});
    machine.addDrive("D");
    manyFiles(machine, "D:\\Many", 100);
    let host = await Headless.start(machine);
    await host.indexed("D:\\");
    await host.close();
    const index = machine.native(`${machine.dataFolder}\\index.bin`);
    const settings = `${machine.settingsFolder}\\settings.json`;
    const [oldIndex, oldSettings] = [fs.readFileSync(index), machine.read(settings)];

    const fillers = [machine.dataFolder, machine.settingsFolder].map((f) =>
      fillDisk(machine.native(f)),
    );
    machine.write("D:\\new.txt");
    host = await Headless.start(machine);
    await host.indexed("D:\\");
    await expect(host.changeSettings({ show_hidden: true })).rejects.toThrow(/\(os error 112\)$/);
    await host.close();
    expect(fs.readFileSync(index)).toEqual(oldIndex);
    expect(machine.read(settings)).toBe(oldSettings);
    expect(fs.readdirSync(machine.native(machine.dataFolder))).not.toContain("index.bin.tmp");

    for (const filler of fillers) fs.rmSync(filler);
    host = await Headless.start(machine);
    expect(await host.paths("new.txt")).toEqual([]);
    await host.indexed("D:\\");
    expect(await host.paths("new.txt")).toEqual(["D:\\new.txt"]);
    await host.close();
  } finally {
    await machine.killPrograms();
    unmountData();
    unmountSettings();
  }
});

test("the end of the input shuts down cleanly while scans run", async ({ machine }) => {
  machine.addDrive("D");
  machine.addDrive("E");
  manyFiles(machine, "D:\\Big", 300);
  manyFiles(machine, "E:\\Big", 300);
  machine.writeSettings({ smb: [{ path: "\\\\nas\\share", enabled: true }] });
  manyFiles(machine, "\\\\nas\\share", 100);
  for (const [round, delay] of [0, 30, 120].entries()) {
    const host = await Headless.start(machine);
    await sleep(delay);
    await host.close();
    expect(host.program.stderr).not.toMatch(/Sanitizer|runtime error|panic/);
    expect(machine.log().split("shutting down").length - 1).toBe(round + 1);
  }
});
