// What the page shows, read as a user would see it, and the waits for it.

import type { Page } from "playwright-core";
import { expect } from "vitest";

/** The names in the result rows on screen, top to bottom. */
export function shownNames(page: Page): Promise<string[]> {
  return page.$$eval(".grid-row:not([hidden])", (rows) =>
    rows
      .filter((row) => !row.hasAttribute("aria-busy"))
      .sort(
        (a, b) => Number((a as HTMLElement).dataset.idx) - Number((b as HTMLElement).dataset.idx),
      )
      .map((row) => row.querySelector(".cell.name")!.textContent!),
  );
}

/** Waits until the rows on screen are these names, in this order. */
export async function expectNames(page: Page, names: string[]): Promise<void> {
  await expect.poll(() => shownNames(page), { timeout: 20_000 }).toEqual(names);
}

export function text(page: Page, selector: string): Promise<string> {
  return page.locator(selector).first().innerText();
}

/** No-break spaces, which group the digits of numbers, read as spaces. */
function spaced(text: string | null): string | null {
  return text && text.replace(/[\u00a0\u202f]/g, " ");
}

export async function expectText(page: Page, selector: string, wanted: string | RegExp) {
  const read = () => page.locator(selector).first().textContent().then(spaced);
  const poll = expect.poll(read, { timeout: 20_000 });
  await (typeof wanted === "string" ? poll.toBe(wanted) : poll.toMatch(wanted));
}

/** The indices of the selected rows on screen. */
export function selectedRows(page: Page): Promise<number[]> {
  return page.$$eval('.grid-row:not([hidden])[aria-selected="true"]', (rows) =>
    rows.map((row) => Number((row as HTMLElement).dataset.idx)).sort((a, b) => a - b),
  );
}

/** The element that has the focus, as "tag#id.class". */
export function focused(page: Page): Promise<string> {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element) return "";
    const id = element.id ? `#${element.id}` : "";
    const classes = [...element.classList].map((name) => `.${name}`).join("");
    return `${element.tagName.toLowerCase()}${id}${classes}`;
  });
}

/** The texts of the toast, waiting for it to show. */
export async function expectToast(page: Page, wanted: string | RegExp): Promise<void> {
  await page.locator("#toast.show").waitFor();
  await expectText(page, "#toast .toast-text", wanted);
}
