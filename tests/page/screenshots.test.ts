// The three views in both languages and themes, at the largest and the smallest window: nothing
// may stick out of its bar or lie over its neighbour. The screenshots land in build/screenshots/,
// to be looked at.

import * as fs from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { expect } from "vitest";
import { ProgramWindow } from "../support/browser";
import { Headless } from "../support/headless";
import type { Machine } from "../support/machine";
import { test } from "../support/test";
import { expectNames } from "./reading";

const FOLDERS: Record<string, [name: string, megabytes: number][]> = {
  "Dokumentai\\Darbas 2026": [
    ["Ataskaita už sausį.docx", 0.4],
    ["Ataskaita už vasarį.docx", 0.5],
    ["Metinė ataskaita 2025.pdf", 3.2],
    ["Biudžetas.xlsx", 0.2],
    ["Pristatymas klientui.pptx", 14],
  ],
  "Dokumentai\\Mokesčiai": [
    ["Deklaracija 2025.pdf", 0.9],
    ["Sąskaitos faktūros.zip", 22],
  ],
  "Nuotraukos\\2025 Palanga": Array.from({ length: 40 }, (_, i) => [
    `IMG_${4100 + i}.jpg`,
    3 + (i % 7),
  ]),
  "Nuotraukos\\Šeima": Array.from({ length: 25 }, (_, i) => [`Šeima ${i + 1}.heic`, 2 + (i % 4)]),
  "Vaizdo įrašai": [
    ["Vestuvės.mp4", 2400],
    ["Kelionė į Nidą.mov", 1300],
  ],
  Muzika: Array.from({ length: 30 }, (_, i) => [
    `Daina ${String(i + 1).padStart(2, "0")}.flac`,
    28 + i,
  ]),
  "Projektai\\svetainė\\src": [
    ["index.ts", 0.01],
    ["stilius.css", 0.02],
    ["ataskaita.ts", 0.01],
  ],
  "Projektai\\svetainė": [["node_modules.tar.gz", 180]],
  Atsisiuntimai: [
    ["ubuntu-24.04.iso", 5800],
    ["Nuomos sutartis.pdf", 0.3],
    ["diegimas.exe", 96],
  ],
  "Žaidimai\\Saugojimai": [["žaidimas.sav", 40]],
};

/** A drive of believable shape; the big files are sparse, so they cost no disk. */
function fillDrive(machine: Machine): void {
  machine.addDrive("D");
  for (const [folder, files] of Object.entries(FOLDERS)) {
    for (const [name, megabytes] of files) {
      const path = `D:\\${folder}\\${name}`;
      machine.write(path, "");
      fs.truncateSync(machine.native(path), Math.round(megabytes * 1024 * 1024));
    }
  }
  machine.writeSettings({
    drives: { D: true, E: false },
    exclude: ["D:\\Projektai\\svetainė\\node_modules"],
    scope_groups: [{ name: "Darbas", folders: ["D:\\Dokumentai", "D:\\Projektai"] }],
    history: ["ataskaita", "ext:pdf"],
  });
}

/** What sticks out of the window, or out of its bar, or lies over a neighbour in a bar. */
function layoutFaults(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const faults: string[] = [];
    const describe = (element: Element) =>
      `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ""}.${[...element.classList].join(".")}`;
    const shown = (element: Element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== "hidden";
    };
    const bars = ".topbar, .searchbar, .statusbar, .du-toolbar, .set-actions, .set-row";
    for (const bar of document.querySelectorAll(bars)) {
      if (!shown(bar)) continue;
      const outer = bar.getBoundingClientRect();
      const parts = [...bar.children].filter(shown);
      for (const part of parts) {
        const box = part.getBoundingClientRect();
        if (box.left < outer.left - 1 || box.right > outer.right + 1 || box.right > innerWidth) {
          faults.push(`${describe(part)} sticks out of ${describe(bar)}`);
        }
      }
      parts.forEach((part, i) => {
        const a = part.getBoundingClientRect();
        for (const other of parts.slice(i + 1)) {
          const b = other.getBoundingClientRect();
          const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left);
          const overlapY = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
          if (overlap > 1 && overlapY > 1)
            faults.push(`${describe(part)} lies over ${describe(other)}`);
        }
      });
    }
    // Texts that are cut without an ellipsis.
    for (const element of document.querySelectorAll(
      "button, label, legend, .chip, .set-label, h1, h2",
    )) {
      if (!shown(element) || element.matches(".visually-hidden")) continue;
      if (getComputedStyle(element).textOverflow === "ellipsis") continue;
      if (
        element.scrollWidth > element.clientWidth + 1 &&
        getComputedStyle(element).overflow !== "visible"
      ) {
        faults.push(`${describe(element)} cuts its text`);
      }
    }
    return faults;
  });
}

const SIZES = [
  [1280, 800],
  [900, 560],
] as const;

test.for(["lt", "en"] as const)("the views look finished, %s", async (language, { machine }) => {
  const folder = fileURLToPath(new URL("../../build/screenshots", import.meta.url));
  fs.mkdirSync(folder, { recursive: true });
  fillDrive(machine);
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  const faults: string[] = [];
  for (const colorScheme of ["light", "dark"] as const) {
    for (const [width, height] of SIZES) {
      const app = await ProgramWindow.open(host, { language, colorScheme, width, height });
      const { page } = app;
      const shoot = async (view: string) => {
        await page.evaluate(() => document.fonts.ready);
        for (const fault of await layoutFaults(page))
          faults.push(`${view} ${width}x${height}: ${fault}`);
        const name = `${view}-${language}-${colorScheme}-${width}x${height}.png`;
        await page.screenshot({ path: join(folder, name) });
      };

      await page.fill("#q", "ataskaita");
      await expectNames(page, [
        "Ataskaita už sausį.docx",
        "Ataskaita už vasarį.docx",
        "ataskaita.ts",
        "Metinė ataskaita 2025.pdf",
      ]);
      await page.locator("#ac-pop:popover-open").waitFor();
      await page.keyboard.press("Escape");
      await page.click(".grid-row[data-idx='1']");
      await page.click(".grid-row[data-idx='2']", { modifiers: ["Shift"] });
      await shoot("duvoro");

      await page.keyboard.press("Control+2");
      await page.locator("#du-tree .tnode", { hasText: "Atsisiuntimai" }).waitFor();
      await page.click('#du-tree .tnode:has-text("Nuotraukos") .twisty');
      await page.locator("#du-tree .tnode", { hasText: "2025 Palanga" }).waitFor();
      const map = (await page.locator("#du-canvas").boundingBox())!;
      await page.mouse.move(map.x + map.width * 0.3, map.y + map.height * 0.4);
      await page.locator("#du-tip:not([hidden])").waitFor();
      await shoot("disk");

      await page.keyboard.press("Control+3");
      await page.locator(".set-section").first().waitFor();
      await page.check('[data-fk="show-hidden"]');
      await shoot("settings");
      await page.$eval("#view-settings", (view) => view.scrollTo(0, view.scrollHeight));
      await shoot("settings-end");
      expect(app.problems).toEqual([]);
      await app.close();
    }
  }
  expect(faults).toEqual([]);
  await host.close();
});
