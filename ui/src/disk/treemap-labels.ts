// The names written over the treemap: folder headers and the labels of large cells.
import { TextWidths } from "../common/text-widths";
import type { Layout } from "./cushion-layout";

const FALLBACK_FAMILIES = '"Segoe UI", system-ui, sans-serif';
export const CANVAS_FONTS = {
  header: `700 11px Manrope, ${FALLBACK_FAMILIES}`,
  label: `11px Manrope, ${FALLBACK_FAMILIES}`,
};

const HEADER_COLORS = { strip: "rgb(21 24 24 / 84%)", name: "rgb(244 240 232 / 94%)" };
const DIMMED_HEADER_COLORS = { strip: "rgb(16 19 19 / 92%)", name: "rgb(244 240 232 / 45%)" };
const INSET = 4;
const NARROWEST_TEXT = 12;
const SMALLEST_LABELLED = { w: 70, h: 22 };
const LABEL_MIDDLE = 10;

/** Measures a text, or its first `cut` UTF-16 units followed by "…". */
export type MeasureText = (text: string, cut?: number) => number;

/** The text, or as much of it as fits before "…", or nothing. */
export function fitText(text: string, width: number, measure: MeasureText): string {
  if (width < NARROWEST_TEXT) return "";
  if (measure(text) <= width) return text;
  let fits = 0;
  let tooLong = text.length;
  while (tooLong - fits > 1) {
    const middle = (fits + tooLong) >>> 1;
    if (measure(text, middle) <= width) fits = middle;
    else tooLong = middle;
  }
  const beginning = text.slice(0, fits).replace(/[\ud800-\udbff]$/, ""); // not half a character
  return beginning && `${beginning}…`;
}

/** The widths of names in the fonts of headers and labels, kept from one map to the next. */
export class NameWidths {
  readonly header = new TextWidths(CANVAS_FONTS.header);
  readonly label = new TextWidths(CANVAS_FONTS.label);

  forget(): void {
    this.header.forget();
    this.label.forget();
  }
}

export function drawNames(
  context: CanvasRenderingContext2D,
  layout: Layout,
  widths: NameWidths,
  nameOf: (node: number) => string,
  isDimmed: (node: number) => boolean,
): void {
  let font = widths.header;
  const measure: MeasureText = (text, cut) =>
    cut === undefined ? font.width(text) : font.cutWidth(text, cut);
  const write = (node: number, x: number, middle: number, width: number) => {
    const text = fitText(nameOf(node), width - 2 * INSET, measure);
    if (text) context.fillText(text, x + INSET, middle);
  };

  context.save();
  context.textBaseline = "middle";
  context.font = CANVAS_FONTS.header;
  for (const { node, x, y, w, h } of layout.headers) {
    const colors = isDimmed(node) ? DIMMED_HEADER_COLORS : HEADER_COLORS;
    context.fillStyle = colors.strip;
    context.fillRect(x, y, w, h);
    context.fillStyle = colors.name;
    write(node, x, y + h / 2, w);
  }

  context.font = CANVAS_FONTS.label;
  font = widths.label;
  context.fillStyle = "rgb(255 255 255 / 90%)";
  context.shadowColor = "rgb(0 0 0 / 60%)";
  context.shadowBlur = 2;
  for (const { node, x, y, w, h } of layout.cells) {
    const roomy = w >= SMALLEST_LABELLED.w && h >= SMALLEST_LABELLED.h;
    if (node >= 0 && roomy && !isDimmed(node)) write(node, x, y + LABEL_MIDDLE, w);
  }
  context.restore();
}
