// The page as a new user meets it: the built page in Chromium, under the program's security policy,
// on the real back end over real folders.

import type { Page } from "playwright-core";
import { expect } from "vitest";
import { onWindows } from "../support/build";
import { ProgramWindow } from "../support/browser";
import { Headless } from "../support/headless";
import type { Machine } from "../support/machine";
import { test } from "../support/test";
import { closeAll, hostOfDrive } from "./drive";
import { expectNames, expectText, expectToast, focused, selectedRows } from "./reading";

const FILES = {
  "D:\\Darbai\\Ataskaita 2026.pdf": "x".repeat(5000),
  "D:\\Darbai\\ataskaita senoji.docx": "x".repeat(300),
  "D:\\Darbai\\Sąskaitos\\sąskaita 7.xlsx": "x".repeat(900),
  "D:\\Nuotraukos\\ąžuolas.jpg": "x".repeat(20000),
  "D:\\Nuotraukos\\ataskaitos viršelis.png": "x".repeat(1200),
};

// What "atask" finds, in the order of names.
const REPORTS = ["Ataskaita 2026.pdf", "ataskaita senoji.docx", "ataskaitos viršelis.png"];

test("a new user searches, acts on results, explores disk usage and changes the settings", async ({
  machine,
}) => {
  const host = await hostOfDrive(machine, FILES);
  const app = await ProgramWindow.open(host);
  const { page } = app;

  await searchWhileTyping(page);
  await takeSuggestions(page);
  await sortBySize(page);
  await widenNameColumn(app, machine);
  await selectRows(app);
  await copyPathAndOpen(page, host);

  // A new file shows up by itself, and the selection stays.
  machine.write("D:\\Darbai\\ataskaita nauja.txt", "naujiena");
  await expectNames(page, [
    "Ataskaita 2026.pdf",
    "ataskaita nauja.txt",
    "ataskaita senoji.docx",
    "ataskaitos viršelis.png",
  ]);

  await exploreDiskUsage(app);
  await changeSettings(page, machine);
  await closeAll(app, host);
});

/** The query box has the focus; results come while typing, with the typed words marked. */
async function searchWhileTyping(page: Page): Promise<void> {
  expect(await focused(page)).toBe("input#q");
  await page.keyboard.type("atask", { delay: 20 });
  await expectNames(page, REPORTS);
  // "ata" finds the same names: only the whole word marked tells that the last result is shown.
  const marks = () =>
    page.$$eval(".grid-row:not([hidden]) mark", (all) => all.map((m) => m.textContent));
  await expect.poll(marks).toEqual(["Atask", "atask", "atask"]);
  await expectText(page, "#sb-count", /^3 objektai · \d+ ms$/);
}

/** A keyword suggestion, then one of the extensions that it offers at once. */
async function takeSuggestions(page: Page): Promise<void> {
  await page.keyboard.type(" ex", { delay: 20 });
  await page.locator('#ac-list [role="option"]', { hasText: "ext:" }).waitFor();
  await page.keyboard.press("Tab");
  expect(await page.inputValue("#q")).toBe("atask ext:");
  await page.locator('#ac-list [role="option"]', { hasText: "pdf" }).waitFor();
  await page.locator('#ac-list [role="option"]', { hasText: "pdf" }).click();
  expect(await page.inputValue("#q")).toMatch(/^atask ext:pdf ?$/);
  await expectNames(page, ["Ataskaita 2026.pdf"]);
}

/** Sorting by size, one way and the other. */
async function sortBySize(page: Page): Promise<void> {
  await page.fill("#q", "atask");
  await expectNames(page, REPORTS);
  await page.click('.colhead[data-key="size"] button');
  await expectNames(page, [
    "ataskaita senoji.docx",
    "ataskaitos viršelis.png",
    "Ataskaita 2026.pdf",
  ]);
  expect(await page.getAttribute('.colhead[data-key="size"]', "aria-sort")).toBe("ascending");
  await page.click('.colhead[data-key="size"] button');
  await expectNames(page, [
    "Ataskaita 2026.pdf",
    "ataskaitos viršelis.png",
    "ataskaita senoji.docx",
  ]);
}

/** A wider name column is saved, and is there again after a restart of the page. */
async function widenNameColumn(app: ProgramWindow, machine: Machine): Promise<void> {
  const { page } = app;
  const handle = (await page.locator('.colhead[data-key="name"] .col-resizer').boundingBox())!;
  await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
  await page.mouse.down();
  await page.mouse.move(handle.x + handle.width / 2 + 30, handle.y + 5, { steps: 3 });
  await page.mouse.move(handle.x + handle.width / 2 + 60, handle.y + 5, { steps: 3 });
  await page.mouse.up();
  await expect.poll(() => machine.readSettings().columns.name).toBe(340);
  expect(app.callsOf("save_settings")).toHaveLength(1);
  await app.reload();
  const nameWidth = () =>
    app.page.$eval('.colhead[data-key="name"]', (cell) => cell.getBoundingClientRect().width);
  expect(await nameWidth()).toBe(340);
}

function row(page: Page, index: number) {
  return page.locator(`.grid-row[data-idx="${index}"]`);
}

/** Selecting with the keyboard, then with the mouse. */
async function selectRows(app: ProgramWindow): Promise<void> {
  const { page } = app;
  await page.fill("#q", "atask");
  await expectNames(page, REPORTS);
  // The suggestions are asked for once the rows are painted: Escape closes them alone once shown.
  await expect.poll(() => app.callsOf("suggest").some(({ text }) => text === "atask")).toBe(true);
  await page.waitForSelector("#ac-pop", { state: "visible" });
  await page.keyboard.press("Escape");
  expect(await page.inputValue("#q")).toBe("atask");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Shift+ArrowDown");
  await expect.poll(() => selectedRows(page)).toEqual([0, 1]);
  await expectText(page, "#sb-detail", "Pažymėta: 2");
  await row(page, 2).click();
  await row(page, 0).click({ modifiers: ["Control"] });
  await expect.poll(() => selectedRows(page)).toEqual([0, 2]);
  await row(page, 1).click();
  await expectText(page, "#sb-detail", "D:\\Darbai\\ataskaita senoji.docx");
}

/** The context menu copies the full path; Enter opens the file. */
async function copyPathAndOpen(page: Page, host: Headless): Promise<void> {
  await row(page, 1).click({ button: "right" });
  await page.locator("#ctx-menu:popover-open").waitFor();
  await page.click('#ctx-menu [data-act="copy-path"]');
  await expectToast(page, "Kelias nukopijuotas");
  expect(host.desktopActions().at(-1)).toEqual({
    desktop: "set_clipboard_text",
    text: "D:\\Darbai\\ataskaita senoji.docx",
  });
  expect(await focused(page)).toMatch(/^div#grid1\.grid/);
  await page.keyboard.press("Enter");
  await expect
    .poll(() => host.desktopActions().at(-1))
    .toEqual({ desktop: "open_paths", paths: ["D:\\Darbai\\ataskaita senoji.docx"] });
}

/** Disk usage: the tree, the map and the legend agree on one folder. */
async function exploreDiskUsage(app: ProgramWindow): Promise<void> {
  const { page } = app;
  await page.keyboard.press("Control+2");
  expect(await focused(page)).toBe("canvas#du-canvas");
  await page.locator("#du-tree .tnode", { hasText: "Nuotraukos" }).waitFor();
  await expectText(page, "#du-total", "27 KB · 6 failai");
  expect(await paintedShare(app)).toBeGreaterThan(0.9);
  await page.dblclick('#du-tree .tnode:has-text("Darbai")');
  await expectText(page, '#du-crumbs [aria-current="page"]', "Darbai");
  await page.click('#du-legend button[data-ext="pdf"]');
  expect(await page.getAttribute('#du-legend button[data-ext="pdf"]', "aria-pressed")).toBe("true");
  await expectText(page, "#du-sel", ".pdf: 4,9 KB, 1 failas");
  const map = (await page.locator("#du-canvas").boundingBox())!;
  await page.mouse.move(map.x + map.width / 2, map.y + map.height / 2);
  await page.locator("#du-tip:not([hidden])").waitFor();
  await page.locator("#du-canvas").focus();
  await page.keyboard.press("Backspace");
  await expectText(page, '#du-crumbs [aria-current="page"]', "D:");
}

/** A changed theme shows at once and is stored by Save; a changed language reloads the page. */
async function changeSettings(page: Page, machine: Machine): Promise<void> {
  await page.keyboard.press("Control+3");
  await page.selectOption('[data-fk="theme"]', "dark");
  expect(await page.getAttribute("html", "data-theme")).toBe("dark");
  await page.check('[data-fk="show-hidden"]');
  await expectText(page, ".set-message", "Yra neišsaugotų pakeitimų");
  await page.click('button[type="submit"]');
  await expectToast(page, "Nustatymai išsaugoti");
  expect(machine.readSettings()).toMatchObject({ theme: "dark", show_hidden: true });
  expect(machine.readSettings().columns.name).toBe(340);

  await page.selectOption('[data-fk="lang"]', "en");
  await page.waitForFunction(() => document.documentElement.lang === "en");
  await page.locator("#sb-count", { hasText: "objects" }).waitFor();
  expect(await page.innerText('.view-tab[data-view="disk"]')).toBe("Disk usage");
  expect(await page.getAttribute("html", "data-theme")).toBe("dark");
}

/** The share of the treemap's pixels that are not the background. */
function paintedShare(window: ProgramWindow): Promise<number> {
  return window.page.$eval("#du-canvas", (canvas: HTMLCanvasElement) => {
    const { data } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
    let painted = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] !== 13 || data[i + 1] !== 15 || data[i + 2] !== 15) painted++;
    }
    return painted / (data.length / 4);
  });
}

test("names and snippets that hold markup are shown as text, everywhere", async ({ machine }) => {
  // Windows allows no angle brackets or quotes in names, but markup may still come as entities.
  const trap = onWindows
    ? "&lt;img src=x onerror=alert(1)&gt;"
    : '<img src=x onerror="window.injected=1">';
  const bold = onWindows ? "&lt;b&gt;paryškinta&lt;b&gt;.txt" : "<b>paryškinta<b>.txt";
  machine.addDrive("D");
  machine.writeAll({
    [`D:\\${trap}\\${bold}`]: `Ąžuolas <script>window.injected=2</script> auga.`,
    [`D:\\${trap}\\kitas.txt`]: "x",
  });
  machine.writeSettings({
    drives: { D: true },
    exclude: [`D:\\${trap}\\niekas`],
    content: { enabled: true, folders: ["D:\\"] },
  });
  const host = await Headless.start(machine);
  await host.indexed("D:\\");
  await host.statusWhen(({ content }) => content?.docs === 2 && !content.running);
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;

  await page.fill("#q", "content:ąžuolas");
  await expectNames(page, [bold]);
  await page.locator(".grid-row[data-idx='0']").click();
  const snippet = "Ąžuolas <script>window.injected=2</script> auga.";
  await expectText(page, "#sb-detail", `D:\\${trap}\\${bold} — ${snippet}`);
  await page.hover(".grid-row[data-idx='0'] .cell.name");
  expect(await page.getAttribute(".grid-row[data-idx='0'] .cell.name", "title")).toContain(
    "<script>",
  );
  await expectText(page, ".grid-row[data-idx='0'] .cell.muted", `D:\\${trap}`);

  await page.fill("#q", "path:");
  await page.keyboard.type(`D:\\${trap[0]}`, { delay: 20 });
  await page.locator("#ac-list [role='option']", { hasText: trap }).waitFor();

  await page.keyboard.press("Control+2");
  await page.locator("#du-tree .tnode", { hasText: trap }).waitFor();
  await page.dblclick(`#du-tree .tnode:has-text('${trap}')`);
  await expectText(page, '#du-crumbs [aria-current="page"]', trap);
  await page.locator("#du-tree .tnode", { hasText: bold }).click();
  await expectText(page, "#du-sel", new RegExp(`^D:\\\\${escape(trap)}\\\\${escape(bold)} · `));

  await page.keyboard.press("Control+3");
  await page.locator(".set-path", { hasText: trap }).waitFor();

  // Nothing was made of the markup: no element, no script, no request.
  expect(await page.evaluate(() => (window as any).injected)).toBeUndefined();
  const made = await page.$$eval("[onerror], script:not([src]), b", (found) =>
    found.filter((element) => element.tagName !== "B" || element.textContent === "paryškinta"),
  );
  expect(made).toHaveLength(0);
  expect(
    await page.$$eval("img", (found) => found.map((img) => img.getAttribute("src"))),
  ).not.toContain("x");
  await closeAll(app, host);
});

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
