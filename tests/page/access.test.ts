// The page without a mouse, and as assistive technology reads it.

import * as fs from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";
import { expect } from "vitest";
import { ProgramWindow } from "../support/browser";
import { test } from "../support/test";
import { closeAll, hostOfDrive } from "./drive";
import { expectNames, expectText, expectToast, focused, selectedRows } from "./reading";

const FILES = {
  "D:\\Darbai\\senas planas.txt": "a".repeat(100),
  "D:\\Darbai\\naujas planas.txt": "b".repeat(2000),
  "D:\\Muzika\\daina.mp3": "c".repeat(9000),
};

/** Presses Tab until `reached` holds for the focused element; every stop must show its focus. */
async function tabTo(page: Page, reached: string, most = 80): Promise<void> {
  for (let step = 0; step < most; step++) {
    await page.keyboard.press("Tab");
    const stop = await page.evaluate((selector) => {
      const element = document.activeElement as HTMLElement;
      const box = element.getBoundingClientRect();
      // A control drawn by its label shows the focus there.
      const drawn =
        getComputedStyle(element).opacity === "0" ? element.nextElementSibling! : element;
      const style = getComputedStyle(drawn);
      // The grid shows the focus on its active row, or by a frame while it has none.
      const active = element.querySelector(".grid-row.active");
      const frame = element.matches(".grid") && getComputedStyle(element, "::after").borderTopWidth;
      const ring = active
        ? getComputedStyle(active).outlineStyle !== "none"
        : frame
          ? parseFloat(frame) >= 2
          : style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
      return {
        name: element.outerHTML.slice(0, 80),
        seen: box.width > 0 && box.height > 0,
        ring,
        done: element.matches(selector),
      };
    }, reached);
    expect(stop, `the Tab stop ${stop.name}`).toMatchObject({ seen: true, ring: true });
    if (stop.done) return;
  }
  throw new Error(`Tab did not reach ${reached}`);
}

test("all of it works by keyboard", async ({ machine }) => {
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host);
  const { page } = app;

  // Search, into the results, and an action from the context menu.
  await page.keyboard.type("planas", { delay: 20 });
  await expectNames(page, ["naujas planas.txt", "senas planas.txt"]);
  await page.keyboard.press("Escape"); // the suggestions, when they are open
  if ((await page.inputValue("#q")) === "") await page.keyboard.type("planas");
  await expectNames(page, ["naujas planas.txt", "senas planas.txt"]);
  await page.locator("#ac-pop").waitFor({ state: "hidden" });
  await page.keyboard.press("ArrowDown");
  expect(await focused(page)).toMatch(/^div#grid1/);
  await page.keyboard.press("Shift+ArrowDown");
  await expect.poll(() => selectedRows(page)).toEqual([0, 1]);
  await page.keyboard.press("Shift+F10");
  await page.locator("#ctx-menu:popover-open").waitFor();
  expect(await page.evaluate(() => document.activeElement?.getAttribute("data-act"))).toBe("open");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await expect
    .poll(() => host.desktopActions().at(-1))
    .toEqual({
      desktop: "reveal_in_explorer",
      paths: ["D:\\Darbai\\naujas planas.txt", "D:\\Darbai\\senas planas.txt"],
    });
  expect(await focused(page)).toMatch(/^div#grid1/);
  await page.keyboard.press("Escape");
  expect(await focused(page)).toBe("input#q");

  // Every control of the search bar is on the way to the results.
  await tabTo(page, ".grid");

  // Disk usage: the tree by its keys.
  await page.keyboard.press("Control+2");
  expect(await focused(page)).toBe("canvas#du-canvas");
  await page.locator("#du-tree .tnode", { hasText: "Muzika" }).waitFor();
  await page.keyboard.press("Shift+Tab");
  expect(await focused(page)).toBe("div#du-tree");
  await page.keyboard.press("ArrowDown");
  await expectText(page, "#du-sel", /^D:\\Muzika · 8,8 KB · /);
  await page.keyboard.press("Enter");
  await expectText(page, '#du-crumbs [aria-current="page"]', "Muzika");
  await page.keyboard.press("Backspace");
  await expectText(page, '#du-crumbs [aria-current="page"]', "D:");

  // Settings: through the form to Save.
  await page.keyboard.press("Control+3");
  expect(await focused(page)).toBe("input");
  expect(await page.getAttribute(":focus", "data-fk")).toBe("drive-C");
  await page.keyboard.press("Space");
  await tabTo(page, 'button[type="submit"]');
  await page.keyboard.press("Enter");
  await expectToast(page, "Nustatymai išsaugoti");
  expect(machine.readSettings().drives).toMatchObject({ C: true, D: true });

  await page.keyboard.press("Control+F");
  expect(await focused(page)).toBe("input#q");
  await closeAll(app, host);
});

const AXE = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

/** The serious and critical findings of axe-core on what the page shows now. */
async function axeFindings(page: Page): Promise<string[]> {
  await page.evaluate(AXE); // by the debugging protocol, which the page's policy does not govern
  const violations = await page.evaluate(async () => {
    const { violations } = await (window as any).axe.run(document, {
      resultTypes: ["violations"],
    });
    return violations as { id: string; impact: string; nodes: { target: string[] }[] }[];
  });
  return violations
    .filter(({ impact }) => impact === "serious" || impact === "critical")
    .map(({ id, nodes }) => `${id}: ${nodes.map(({ target }) => target.join(" ")).join(", ")}`);
}

test.for(["light", "dark"] as const)(
  "axe-core finds nothing serious, %s",
  async (colorScheme, { machine }) => {
    const host = await hostOfDrive(machine, FILES);
    const app = await ProgramWindow.open(host, { colorScheme });
    const { page } = app;
    await page.fill("#q", "planas");
    await expectNames(page, ["naujas planas.txt", "senas planas.txt"]);
    await page.click(".grid-row[data-idx='0']");
    const findings: Record<string, string[]> = { duvoro: await axeFindings(page) };
    await page.keyboard.press("Control+2");
    await page.locator("#du-tree .tnode", { hasText: "Muzika" }).waitFor();
    await page.click('#du-legend button[data-ext="mp3"]');
    findings.disk = await axeFindings(page);
    await page.keyboard.press("Control+3");
    await page.locator(".set-section").first().waitFor();
    findings.settings = await axeFindings(page);
    expect(findings).toEqual({ duvoro: [], disk: [], settings: [] });
    expect(app.problems).toEqual([]);
    await app.close();
    await host.close();
  },
);
