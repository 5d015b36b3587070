// The coloured icon of a file category.
import { category, type Category } from "./categories";
import { icon, setIconSymbol } from "./dom";
import "./type-icon.css";

export function typeIcon(ext: string, isDir: boolean): SVGSVGElement {
  const name = category(ext, isDir);
  return icon(name, `c-${name}`);
}

/** Switches an icon in place, touching nothing when it already shows the category. */
export function setTypeIcon(svg: SVGSVGElement, name: Category): void {
  if (svg.dataset.cat === name) return;
  svg.dataset.cat = name;
  svg.setAttribute("class", `ico c-${name}`);
  setIconSymbol(svg, name);
}
