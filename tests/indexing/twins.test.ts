// Names that differ only in letter case, where that makes them two files: changes to one twin,
// however they fall together in one batch, leave the other as it is, in the index and in the
// content index. Under Wine every spelling names one file, so there are no twins to keep apart.

import { expect } from "vitest";
import { onWindows } from "../support/build";
import { Headless } from "../support/headless";
import { test } from "../support/test";

test.skipIf(onWindows)(
  "a batch of changes to case twins ends equal to the disk",
  async ({ machine }) => {
    machine.addDrive("D");
    machine.writeAll({ "D:\\Pod\\a.txt": "", "D:\\Pod\\b.txt": "", "D:\\Keep\\Pod\\a.txt": "" });
    const host = await Headless.start(machine);
    await host.indexed("D:\\");

    // Within one span of the watcher: a file takes the name of a folder in other letter case as the
    // folder moves away, and a twin of a folder comes and goes with a child named as the folder's.
    machine.write("D:\\pod", "x");
    machine.rename("D:\\Pod", "D:\\Away");
    machine.mkdir("D:\\Keep\\pod");
    machine.write("D:\\Keep\\pod\\a.txt", "y");
    machine.remove("D:\\Keep\\pod");

    await expect.poll(() => host.pathsBelow("D:\\")).toEqual(machine.list("D:"));
    await host.close();
  },
);

test.skipIf(onWindows)(
  "each twin document is found by its own words, and goes alone",
  async ({ machine }) => {
    machine.addDrive("D");
    machine.writeAll({
      "D:\\Docs\\Report.txt": "Senas ąžuolas.",
      "D:\\Docs\\report.txt": "Jaunas beržas.",
    });
    const host = await Headless.start(machine);
    await host.indexed("D:\\");
    const settings = await host.call("get_settings");
    Object.assign(settings.content, { enabled: true, folders: ["D:\\Docs"] });
    await host.call("save_settings", { settings });
    const indexedDocuments = (docs: number) =>
      host.statusWhen(({ content }) => content?.docs === docs && !content.running);
    await indexedDocuments(2);
    expect(await host.paths("content:ąžuolas")).toEqual(["D:\\Docs\\Report.txt"]);
    expect(await host.paths("content:beržas")).toEqual(["D:\\Docs\\report.txt"]);

    machine.remove("D:\\Docs\\report.txt");
    await indexedDocuments(1);
    expect(await host.paths("content:beržas")).toEqual([]);
    expect(await host.paths("content:ąžuolas")).toEqual(["D:\\Docs\\Report.txt"]);
    await host.close();
  },
);
