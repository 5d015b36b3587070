// The disk-usage view while the index changes under it.

import { expect } from "vitest";
import { ProgramWindow } from "../support/browser";
import { Headless } from "../support/headless";
import { test } from "../support/test";
import { closeAll, hostOfDrive } from "./drive";
import { expectText } from "./reading";

test("a view opened before any drive is indexed shows the drives once they are", async ({
  machine,
}) => {
  machine.addDrive("D");
  machine.writeAll({ "D:\\Darbai\\planas.txt": "x".repeat(4000) });
  machine.writeSettings({ drives: { D: false } });
  const host = await Headless.start(machine);
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;
  await page.keyboard.press("Control+2");
  await expectText(page, "#du-empty", "No indexed drives yet");

  await host.changeSettings({ drives: { C: false, D: true } });
  await page.locator("#du-tree .tnode", { hasText: "Darbai" }).waitFor();
  expect(await page.isHidden("#du-empty")).toBe(true);
  await expectText(page, "#du-root option:checked", "D:  (3.9 KB)");
  await closeAll(app, host);
});

test("a new scan of the drive leaves the view on the same folder and the same file", async ({
  machine,
}) => {
  const host = await hostOfDrive(machine, {
    "D:\\Archyvas\\senas.zip": "x".repeat(9000),
    "D:\\Archyvas\\senesnis.zip": "x".repeat(8000),
    "D:\\Darbai\\planas.txt": "x".repeat(4000),
    "D:\\Darbai\\biudžetas.xlsx": "x".repeat(3000),
  });
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;
  await page.keyboard.press("Control+2");
  await page.dblclick('#du-tree .tnode:has-text("Darbai")');
  await expectText(page, '#du-crumbs [aria-current="page"]', "Darbai");
  await page.click('#du-tree .tnode:has-text("planas.txt")');
  await expectText(page, "#du-sel", "D:\\Darbai\\planas.txt · 3.9 KB · 57% of this folder");
  const before = await host.call("dir_children", { path: "D:\\Darbai" });

  // Leaving a folder out scans the drive again, and its entries get other ids.
  await host.changeSettings({ exclude: ["D:\\Archyvas"] });
  await expect
    .poll(async () => (await host.call("dir_children", { path: "D:\\" })).size)
    .toBe(7000);
  const after = await host.call("dir_children", { path: "D:\\Darbai" });
  expect(after.children.map(({ id }: { id: number }) => id)).not.toEqual(
    before.children.map(({ id }: { id: number }) => id),
  );
  await expectText(page, "#du-total", "6.8 KB · 2 files");
  await expectText(page, '#du-crumbs [aria-current="page"]', "Darbai");
  await expectText(page, "#du-sel", "D:\\Darbai\\planas.txt · 3.9 KB · 57% of this folder");
  expect(await page.textContent('#du-tree [aria-selected="true"]')).toContain("planas.txt");

  // Up goes by path, to the drive as it is now.
  await page.click("#du-up");
  await expectText(page, '#du-crumbs [aria-current="page"]', "D:");
  expect(await page.locator("#du-tree .tnode", { hasText: "Archyvas" }).count()).toBe(0);
  await closeAll(app, host);
});

test("outlines of the hovered and the selected node leave the map as it was", async ({
  machine,
}) => {
  const host = await hostOfDrive(machine, {
    "D:\\Archyvas\\senas.zip": "x".repeat(9000),
    "D:\\Darbai\\planas.txt": "x".repeat(4000),
  });
  const app = await ProgramWindow.open(host, { language: "en" });
  const { page } = app;
  const pixels = () =>
    page.$eval("#du-canvas", (canvas: HTMLCanvasElement) => {
      const { data } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
      return Array.from(data).join();
    });
  const painted = async () => {
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
    return pixels();
  };
  await page.keyboard.press("Control+2");
  await page.locator("#du-tree .tnode", { hasText: "Darbai" }).waitFor();
  const map = (await page.locator("#du-canvas").boundingBox())!;
  const over = { x: map.x + map.width / 4, y: map.y + map.height / 2 };
  // The map is laid out once its canvas has a size, which may be a frame or two after its data:
  // the pointer answers only then, so point at it until it does.
  let nudge = 0;
  await expect
    .poll(async () => {
      await page.mouse.move(over.x, over.y + (nudge ^= 1));
      return page.locator("#du-tip").isVisible();
    })
    .toBe(true);
  await page.mouse.move(map.x - 10, map.y + 10);
  await page.locator("#du-tip").waitFor({ state: "hidden" });
  const plain = await painted();

  await page.mouse.move(over.x, over.y);
  await page.locator("#du-tip:not([hidden])").waitFor();
  const hovered = await painted();
  expect(hovered).not.toBe(plain);
  await page.mouse.move(map.x - 10, map.y + 10);
  expect(await painted()).toBe(plain);

  // A map drawn anew under an outline takes the outline again, and loses it the same way.
  await page.mouse.move(over.x, over.y);
  await page.setViewportSize({ width: 1300, height: 800 });
  await painted();
  await page.setViewportSize({ width: 1280, height: 800 });
  await expect.poll(painted).toBe(hovered);
  await page.mouse.move(map.x - 10, map.y + 10);
  expect(await painted()).toBe(plain);
  await closeAll(app, host);
});
