// The commands over real folders. Their rules in detail are in app/commands/tests/.

import { expect } from "vitest";
import { Headless } from "../support/headless";
import { test } from "../support/test";

/** Turns content search on for these folders alone. */
async function useContentFolders(host: Headless, ...folders: string[]): Promise<void> {
  const settings = await host.call("get_settings");
  Object.assign(settings.content, { enabled: true, folders });
  await host.call("save_settings", { settings });
}

function indexedDocuments(host: Headless, docs: number) {
  return host.statusWhen(({ content }) => content?.docs === docs && !content.running);
}

test("a first start answers every kind of question about a drive", async ({ machine }) => {
  machine.addDrive("D");
  machine.writeAll({
    "D:\\Darbai\\Ataskaita 2.PDF": "x".repeat(300),
    "D:\\Darbai\\ataskaita 10.txt": "x".repeat(20),
    "D:\\Nuotraukos\\ąžuolas 🌳.jpg": "x".repeat(1000),
  });
  const host = await Headless.start(machine);
  expect(await host.call("get_version")).toMatch(/^\d+\.\d+\.\d+$/);
  await host.indexed("D:\\");

  const [first, second] = await host.rows("ataskaita");
  expect(first).toMatchObject({ name: "Ataskaita 2.PDF", path: "D:\\Darbai", size: 300 });
  expect(Math.abs(first.modified - Date.now())).toBeLessThan(3_600_000);
  const sorted = await host.call("sort_results", { gen: 1, sort: "size" });
  expect(await host.call("get_rows", { ...sorted, offset: 0, count: 9 })).toEqual([second, first]);
  expect(await host.call("suggest", { text: "ĄŽ" })).toMatchObject([
    { insert: '"ąžuolas 🌳.jpg"' },
  ]);

  const { id, ...listing } = await host.call("dir_children", { path: "d:" });
  expect(listing).toMatchObject({ size: 1320, files: 3, children: [{ size: 1000 }, { files: 2 }] });
  expect(await host.call("treemap", { id })).toHaveLength(6);
  expect(await host.call("ext_stats", { id })).toMatchObject(
    ["jpg", "pdf", "txt"].map((ext) => ({ ext })),
  );

  await host.call("open_item", { ids: [first.id] });
  expect(host.desktopActions().at(-1)).toEqual({
    desktop: "open_paths",
    paths: ["D:\\Darbai\\Ataskaita 2.PDF"],
  });
  await host.close();
  expect(machine.readSettings().history).toEqual(["ataskaita"]);
});

test("content search follows the settings and can be rebuilt", async ({ machine }) => {
  machine.addDrive("D");
  machine.writeAll({
    "D:\\Docs\\Miškas.txt": "Senas ąžuolas auga prie upės.",
    "D:\\Docs\\river.md": "Prie upės stovi malūnas.",
    "D:\\Notes\\tree.txt": "Dar vienas ąžuolas.",
  });
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  await expect(host.call("rebuild_content")).rejects.toThrow("content search is turned off");

  await useContentFolders(host, "D:\\Docs", "D:\\Notes");
  await indexedDocuments(host, 3);

  expect(await host.rows("content:AZUOLAS content:upes")).toMatchObject([
    { name: "Miškas.txt", snippet: expect.stringContaining("ąžuolas") },
  ]);
  expect(await host.paths("content:upės !content:ąžuolas")).toEqual(["D:\\Docs\\river.md"]);
  expect(await host.paths("content:malūn* | tree")).toEqual([
    "D:\\Docs\\river.md",
    "D:\\Notes\\tree.txt",
  ]);

  // At once, however long the database takes to drop the other folder's documents.
  await useContentFolders(host, "D:\\Notes");
  expect(await host.paths("content:ąžuolas")).toEqual(["D:\\Notes\\tree.txt"]);

  await host.call("rebuild_content");
  await indexedDocuments(host, 1);
  expect(await host.paths("content:ąžuolas")).toEqual(["D:\\Notes\\tree.txt"]);
  await host.close();
});

test("a quoted content: value is a phrase, its words in that order", async ({ machine }) => {
  machine.addDrive("D");
  const filler = "Nothing else is written here. ".repeat(8);
  machine.writeAll({
    "D:\\Docs\\in order.txt": `${filler}The annual tax report 2024 is ready. ${filler}`,
    "D:\\Docs\\apart.txt": "The tax office wants a report.",
    "D:\\Docs\\reversed.txt": "Their report: tax paid.",
    "D:\\Docs\\two lines.txt": "Tax\r\nreport for the year.",
    "D:\\Docs\\oak.md": "An oak grows by the river.",
  });
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  await useContentFolders(host, "D:\\Docs");
  await indexedDocuments(host, 5);

  const found: Record<string, string[]> = {
    'content:"tax report"': ["in order.txt", "two lines.txt"],
    'content:"report tax"': ["reversed.txt"],
    'content:"tax report': ["in order.txt", "two lines.txt"],
    'content:"tax report"20*': ["in order.txt"],
    '!content:"tax report" infolder:D:\\Docs': ["apart.txt", "oak.md", "reversed.txt"],
    'content:"tax report"|content:oak': ["in order.txt", "oak.md", "two lines.txt"],
    'case:content:"REPORT tax"': ["reversed.txt"],
  };
  const answers: Record<string, string[]> = {};
  for (const query of Object.keys(found)) {
    answers[query] = (await host.rows(query)).map(({ name }) => name);
  }
  expect(answers).toEqual(found);

  // The snippet is cut around the phrase, far from the start of the document.
  const [hit] = await host.rows('content:"tax report"20*');
  expect(hit.snippet).toMatch(/^….* annual tax report 2024 is ready\. .*…$/);
  await host.close();
});

test("an elevated restart is answered, and then the program ends", async ({ machine }) => {
  const host = await Headless.start(machine);
  expect(await host.call("restart_elevated")).toBeNull();
  expect((await host.program.exited).code).toBe(0);
  expect(machine.log()).toContain("shutting down");
});
