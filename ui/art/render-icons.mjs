// Renders app-icon.svg into the committed raster icons. Run it after changing the drawing:
//   node ui/art/render-icons.mjs
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { chromium } from "playwright-core";

const ICO_SIZES = [16, 20, 24, 32, 40, 48, 64, 256];
const RESOURCES = "../../app/shell/resources/icons";
const PNG_SIZES = {
  "../public/app-icon-64.png": 64,
  [`${RESOURCES}/32x32.png`]: 32,
  [`${RESOURCES}/128x128.png`]: 128,
  [`${RESOURCES}/128x128@2x.png`]: 256,
  [`${RESOURCES}/icon.png`]: 512,
};

const beside = (path) => new URL(path, import.meta.url);

async function render(page, size) {
  await page.setViewportSize({ width: size, height: size });
  return page.screenshot({ omitBackground: true });
}

/** An icon file is a header, one 16-byte entry per image, then the images. */
function packIco(images) {
  const directory = Buffer.alloc(6 + 16 * images.length);
  directory.writeUInt16LE(1, 2);
  directory.writeUInt16LE(images.length, 4);
  let offset = directory.length;
  images.forEach(({ size, png }, i) => {
    const entry = 6 + 16 * i;
    directory.fill(size % 256, entry, entry + 2); // width and height; 0 stands for 256
    directory.writeUInt16LE(1, entry + 4);
    directory.writeUInt16LE(32, entry + 6);
    directory.writeUInt32LE(png.length, entry + 8);
    directory.writeUInt32LE(offset, entry + 12);
    offset += png.length;
  });
  return Buffer.concat([directory, ...images.map((image) => image.png)]);
}

const executablePath = execFileSync("which", ["chromium"], { encoding: "utf8" }).trim();
const browser = await chromium.launch({ executablePath });
const page = await browser.newPage();
const svg = readFileSync(beside("app-icon.svg"), "utf8");
await page.setContent(`<style>body { margin: 0 } svg { display: block }</style>${svg}`);

for (const [path, size] of Object.entries(PNG_SIZES)) {
  writeFileSync(beside(path), await render(page, size));
}
const images = [];
for (const size of ICO_SIZES) images.push({ size, png: await render(page, size) });
writeFileSync(beside(`${RESOURCES}/icon.ico`), packIco(images));
await browser.close();
