// The browser preview: the built page without the program's bridge works on its sample data.

import { chromium } from "playwright-core";
import { expect, test } from "vitest";
import { builtPage, CHROMIUM, servePage } from "../support/browser";
import { expectText } from "./reading";

test("without the program's bridge the page says so and works on sample data", async () => {
  const { origin, server } = await servePage(await builtPage());
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox"] });
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  await page.goto(`${origin}/index.html`);

  await page.locator("#mock-badge:not([hidden])").waitFor();
  await expectText(page, "#sb-count", /^\d[\d\s]* objekt/);
  await page.fill("#q", "ext:pdf");
  await page.locator(".grid-row:not([hidden]):not([aria-busy]) .icon-pdf").first().waitFor();
  await page.keyboard.press("Control+2");
  await page.locator("#du-tree .tnode").nth(3).waitFor();
  await page.keyboard.press("Control+3");
  await page.locator(".set-section").first().waitFor();
  expect(problems).toEqual([]);
  await browser.close();
  await new Promise((resolve) => server.close(resolve));
});
