// The coloured icon of a file category. Lists show one per row and switch them as they scroll, so
// the icon holds its own copy of the drawing: a `use` of the sprite would build a shadow tree of
// instances, nested ones included, each time it is pointed at another symbol, and styling those
// took a quarter of a frame of the results grid.
import { category, type Category } from "./categories";
import "./type-icon.css";

const SVG_NAMESPACE = "http://www.w3.org/2000/svg";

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

/** An icon without a drawing yet, for an element that shows one category after another. */
export function blankTypeIcon(): SVGSVGElement {
  const svg = document.createElementNS(SVG_NAMESPACE, "svg");
  svg.setAttribute("class", "ico");
  svg.setAttribute("aria-hidden", "true");
  return svg;
}

export function typeIcon(ext: string, isDir: boolean): SVGSVGElement {
  const svg = blankTypeIcon();
  setTypeIcon(svg, category(ext, isDir));
  return svg;
}

/** Switches an icon in place, touching nothing when it already shows the category. */
export function setTypeIcon(svg: SVGSVGElement, name: Category): void {
  if (svg.dataset.cat === name) return;
  const { viewBox, shapes } = drawingOf(name);
  svg.dataset.cat = name;
  svg.setAttribute("class", `ico c-${name}`);
  svg.setAttribute("viewBox", viewBox);
  svg.replaceChildren(shapes.cloneNode(true));
}
