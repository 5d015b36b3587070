// The coloured icon of a file category, drawn inline or as an image. Each holds its own copy of the
// drawing: a `use` of the sprite would build a shadow tree of instances, nested ones included, each
// time it is pointed at another symbol, and styling those took a quarter of a frame of the results
// grid.
import { category, CATEGORY_COLORS, type Category } from "./categories";
import { el } from "./dom";
import "./type-icon.css";

const SVG_NAMESPACE = "http://www.w3.org/2000/svg";
const ICON_SIZE = 16;

interface Drawing {
  viewBox: string;
  shapes: DocumentFragment;
}

const drawings = new Map<Category, Drawing>();

/** Copies of the shapes, without the spaces between them, which would read as the row's text. */
const copies = (shapes: Iterable<Element>) => [...shapes].map((shape) => shape.cloneNode(true));

/** The shapes of the category's sprite symbol, with the parts it shares with others copied in. */
function drawingOf(name: Category): Drawing {
  let drawing = drawings.get(name);
  if (drawing) return drawing;
  const symbol = document.getElementById(`i-${name}`);
  const shapes = document.createDocumentFragment();
  shapes.append(...copies(symbol?.children ?? []));
  for (let shared = shapes.querySelector("use"); shared; shared = shapes.querySelector("use")) {
    const target = document.querySelector(shared.getAttribute("href") ?? "");
    shared.replaceWith(...copies(target?.children ?? []));
  }
  drawing = { viewBox: symbol?.getAttribute("viewBox") ?? "", shapes };
  drawings.set(name, drawing);
  return drawing;
}

export function typeIcon(ext: string, isDir: boolean): SVGSVGElement {
  const name = category(ext, isDir);
  const { viewBox, shapes } = drawingOf(name);
  const svg = document.createElementNS(SVG_NAMESPACE, "svg");
  svg.setAttribute("class", `ico c-${name}`);
  svg.setAttribute("aria-hidden", "true");
  svg.setAttribute("viewBox", viewBox);
  svg.append(shapes.cloneNode(true));
  return svg;
}

/** The colour of each category in each theme, as the style sheet gives it. */
function colours(): Record<"light" | "dark", Map<Category, string>> {
  const probe = el("div", { hidden: true });
  document.body.append(probe);
  const read = (scheme: string) => {
    probe.style.colorScheme = scheme;
    const spans = Object.keys(CATEGORY_COLORS).map((name) =>
      probe.appendChild(el("span", { class: `c-${name}` })),
    );
    const found = new Map(
      spans.map((span) => [span.className.slice(2) as Category, getComputedStyle(span).color]),
    );
    probe.replaceChildren();
    return found;
  };
  const result = { light: read("light"), dark: read("dark") };
  probe.remove();
  return result;
}

/** The drawing as an image in one colour, with what `.ico` gives an inline one. */
function drawingUrl(name: Category, colour: string): string {
  const { viewBox, shapes } = drawingOf(name);
  const serializer = new XMLSerializer();
  const body = [...shapes.childNodes].map((node) => serializer.serializeToString(node)).join("");
  const svg =
    `<svg xmlns="${SVG_NAMESPACE}" viewBox="${viewBox}" width="${ICON_SIZE}" ` +
    `height="${ICON_SIZE}" color="${colour}" fill="none" stroke="${colour}" stroke-width="1.2" ` +
    `stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

/**
 * The drawing in pixels of this screen. The engine makes a document of its own for every drawing
 * it is given as an image, and draws it anew at every paint; a bitmap it decodes once.
 */
async function bitmapUrl(drawing: string, ratio: number): Promise<string> {
  const image = new Image();
  image.src = drawing;
  await image.decode();
  const canvas = el("canvas", { width: ICON_SIZE * ratio, height: ICON_SIZE * ratio });
  canvas.getContext("2d")!.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas.toDataURL("image/png");
}

/** The rules that give each category's class its image in each theme. */
function imageRules(urls: Record<"light" | "dark", Map<Category, string>>): string {
  const rules = (prefix: string, theme: Map<Category, string>) =>
    [...theme].map(([name, url]) => `${prefix}.icon-${name}{background-image:url("${url}")}`);
  return [
    ...rules("", urls.light),
    ...rules(':root[data-theme="dark"] ', urls.dark),
    `@media (prefers-color-scheme: dark){${rules(":root:not([data-theme]) ", urls.dark).join("")}}`,
  ].join("\n");
}

let imageSheet: HTMLStyleElement | undefined;

/** The drawings first, then their bitmaps once made; again when the screen's scale changes. */
function installImages(): void {
  const { light, dark } = colours();
  const drawings = {
    light: new Map([...light].map(([name, colour]) => [name, drawingUrl(name, colour)])),
    dark: new Map([...dark].map(([name, colour]) => [name, drawingUrl(name, colour)])),
  };
  imageSheet ??= document.head.appendChild(el("style"));
  imageSheet.textContent = imageRules(drawings);
  const ratio = window.devicePixelRatio || 1;
  const bitmaps = async (theme: Map<Category, string>) =>
    new Map(
      await Promise.all(
        [...theme].map(async ([name, url]) => [name, await bitmapUrl(url, ratio)] as const),
      ),
    );
  Promise.all([bitmaps(drawings.light), bitmaps(drawings.dark)]).then(
    ([light, dark]) => (imageSheet!.textContent = imageRules({ light, dark })),
    (failure) => console.warn("icons stay drawings", failure),
  );
  matchMedia(`(resolution: ${ratio}dppx)`).addEventListener("change", installImages, {
    once: true,
  });
}

/**
 * The class that gives an element its category's icon as a background image. Lists that switch
 * icons as they scroll use these: an image is drawn whole, where an inline drawing is a tree of
 * shapes to style, lay out and paint for every row, and switching it is one class.
 */
export function iconImageClass(name: Category): string {
  if (!imageSheet) installImages();
  return `icon-${name}`;
}
