// An NTFS drive of an elevated program: read from its master file table, kept current through its
// change journal, caught up from the saved position at the next start, and walked when that fails.

import { expect } from "vitest";
import { onWindows } from "../support/build";
import { Headless } from "../support/headless";
import type { Machine } from "../support/machine";
import { NtfsDrive } from "../support/ntfs_drive";
import { test } from "../support/test";

const count = (text: string, part: string) => text.split(part).length - 1;

async function withNtfsDrive(machine: Machine, run: (drive: NtfsDrive) => Promise<void>) {
  const drive = NtfsDrive.create(machine, "D");
  if (!drive) {
    console.warn("skipped: this machine cannot mount NTFS images");
    return;
  }
  try {
    await run(drive);
  } finally {
    await machine.killPrograms();
    drive.unmount();
  }
}

const start = (machine: Machine) => Headless.start(machine, { elevated: true });

test.skipIf(onWindows)(
  "the journal keeps the drive current across restarts",
  async ({ machine }) => {
    await withNtfsDrive(machine, async (drive) => {
      drive.write("D:\\Docs\\plan.txt", "plan", false);
      drive.write("D:\\Docs\\old.txt", "old", false);
      let host = await start(machine);
      await host.indexed("D:\\");
      expect((await host.status()).volumes).toMatchObject([{ root: "D:\\", kind: "ntfs" }]);
      expect(await host.paths("*.txt")).toEqual(["D:\\Docs\\old.txt", "D:\\Docs\\plan.txt"]);

      drive.write("D:\\Docs\\new.txt", "new");
      drive.rename("D:\\Docs\\old.txt", "D:\\Docs\\renamed.txt");
      await expect
        .poll(() => host.paths("*.txt"))
        .toEqual(["D:\\Docs\\new.txt", "D:\\Docs\\plan.txt", "D:\\Docs\\renamed.txt"]);
      await host.close();
      expect(count(machine.log(), "MFT scanned")).toBe(1);

      // Changes while the program is not running are read from where it stopped.
      drive.remove("D:\\Docs\\plan.txt");
      drive.write("D:\\while away.txt", "a");
      host = await start(machine);
      await expect
        .poll(() => host.paths("*.txt"))
        .toEqual(["D:\\Docs\\new.txt", "D:\\Docs\\renamed.txt", "D:\\while away.txt"]);
      await host.close();
      expect(machine.log()).toContain("D:\\: catching up from saved USN position");
      expect(count(machine.log(), "MFT scanned")).toBe(1);

      // A journal made anew says nothing of what happened before it: the table is read again.
      drive.recreateJournal();
      drive.write("D:\\unjournaled.txt", "u", false);
      host = await start(machine);
      await expect.poll(() => host.paths("unjournaled")).toEqual(["D:\\unjournaled.txt"]);
      await host.indexed("D:\\");
      drive.write("D:\\after.txt", "a");
      await expect.poll(() => host.paths("after")).toEqual(["D:\\after.txt"]);
      await host.close();
      expect(machine.log()).toMatch(/NTFS index cycle failed \(1\/3\): .*journal was recreated/);
      expect(count(machine.log(), "MFT scanned")).toBe(2);
    });
  },
);

// Under Wine every drive reports NTFS and no raw device can be read: as far as Wine goes.
test("after three failed cycles the drive is walked", async ({ machine }) => {
  const walkedAfterFailures = async () => {
    machine.write("D:\\Docs\\plan.txt", "plan");
    const host = await start(machine);
    const walked = await host.statusWhen(({ volumes }) => volumes[0]?.kind === "walk");
    expect(walked.volumes[0].root).toBe("D:\\");
    await host.indexed("D:\\");
    expect(await host.paths("plan")).toEqual(["D:\\Docs\\plan.txt"]);
    machine.write("D:\\Docs\\watched.txt", "w");
    await expect.poll(() => host.paths("watched")).toEqual(["D:\\Docs\\watched.txt"]);
    await host.close();
    expect(count(machine.log(), "NTFS index cycle failed")).toBe(3);
    expect(machine.log()).toMatch(
      /NTFS index cycle failed \(3\/3\)[^\n]*\n.*D:\\: falling back to directory walk/,
    );
  };
  if (onWindows) {
    machine.addDrive("D");
    await walkedAfterFailures();
  } else {
    await withNtfsDrive(machine, async (drive) => {
      drive.breakDevice();
      await walkedAfterFailures();
    });
  }
});
