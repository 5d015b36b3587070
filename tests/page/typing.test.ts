// Searches typed one after another, as a user does all day: each key searches and asks for
// suggestions, and each result fills the grid. None of it may stay behind in the page.

import type { Page } from "playwright-core";
import { expect } from "vitest";
import { ProgramWindow } from "../support/browser";
import type { Files } from "../support/machine";
import { test } from "../support/test";
import { closeAll, hostOfDrive } from "./drive";
import { expectNames } from "./reading";

const WORDS = ["planas", "biudžetas", "ataskaita", "sąskaita", "daina"];
const FILES: Files = Object.fromEntries(
  Array.from({ length: 400 }, (_, i) => [
    `D:\\${WORDS[i % 3]}\\${WORDS[i % WORDS.length]} ${i}.${["txt", "pdf", "mp3"][i % 3]}`,
    "x",
  ]),
);
// The last one each time, so that the same rows are on screen. All are typed: a filled-in text
// leaves its old text in the browser's editing history, a node more each time.
const SEARCHES = ["planas", "daina 1", "*.pdf", "ext:mp3", "ata", "sąsk 3", "ataskaita 392"];

async function typeSearches(page: Page): Promise<void> {
  for (const query of SEARCHES) {
    await page.click("#q", { clickCount: 3 });
    await page.keyboard.type(query, { delay: 10 });
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowUp");
  }
  await expectNames(page, ["ataskaita 392.mp3"]);
}

/** Elements and event listeners that live on after a full collection of garbage. */
async function living(app: ProgramWindow): Promise<{ nodes: number; listeners: number }> {
  const session = await app.context.newCDPSession(app.page);
  await session.send("Performance.enable");
  await session.send("HeapProfiler.collectGarbage");
  const { metrics } = await session.send("Performance.getMetrics");
  await session.detach();
  const metric = (name: string) => metrics.find((m) => m.name === name)!.value;
  return { nodes: metric("Nodes"), listeners: metric("JSEventListeners") };
}

test("searches typed one after another leave no elements or listeners behind", async ({
  machine,
}) => {
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host, { language: "en" });
  await typeSearches(app.page);
  const before = await living(app);
  for (let round = 0; round < 3; round++) await typeSearches(app.page);
  expect(await living(app)).toEqual(before);
  await closeAll(app, host);
});
