// The widths of texts in one font, as a canvas measures them, remembered: measuring a whole text
// takes the canvas a while, and the same names are measured again for every redraw of a map or
// every row that scrolls back into view.

const MAX_REMEMBERED = 20_000;
/** Texts with cut widths hold a number for each place in them: fewer of them are kept. */
const MAX_CUT_TEXTS = 1000;

export class TextWidths {
  private readonly context = document.createElement("canvas").getContext("2d")!;
  private readonly remembered = new Map<string, number>();
  private readonly cuts = new Map<string, Float64Array>();

  constructor(font: string) {
    this.context.font = font;
  }

  width(text: string): number {
    let width = this.remembered.get(text);
    if (width === undefined) {
      if (this.remembered.size >= MAX_REMEMBERED) this.remembered.clear();
      width = this.measure(text);
      this.remembered.set(text, width);
    }
    return width;
  }

  /**
   * The width of the text's first `length` UTF-16 units followed by "…". A text is cut at another
   * place whenever the room for it changes, so each cut is remembered by its place in the text,
   * which spares making the cut text to look it up.
   */
  cutWidth(text: string, length: number): number {
    let widths = this.cuts.get(text);
    if (!widths) {
      if (this.cuts.size >= MAX_CUT_TEXTS) this.cuts.clear();
      widths = new Float64Array(text.length).fill(NaN);
      this.cuts.set(text, widths);
    }
    let width = widths[length]!;
    if (Number.isNaN(width)) width = widths[length] = this.measure(`${text.slice(0, length)}…`);
    return width;
  }

  /** Measured now, not remembered: for what the caller keeps in its own way. */
  measure(text: string): number {
    return this.context.measureText(text).width;
  }

  /** As when a font has finished loading, and texts measured before took another one's widths. */
  forget(): void {
    this.remembered.clear();
    this.cuts.clear();
  }
}
