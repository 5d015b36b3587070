// The widths of texts in one font, as a canvas measures them, remembered: measuring a whole text
// takes the canvas a while, and the same names are measured again for every redraw of a map or
// every row that scrolls back into view.

const MAX_REMEMBERED = 20_000;

export class TextWidths {
  private readonly context = document.createElement("canvas").getContext("2d")!;
  private readonly remembered = new Map<string, number>();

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

  /** Measured now, not remembered: for what the caller keeps in its own way. */
  measure(text: string): number {
    return this.context.measureText(text).width;
  }

  /** As when a font has finished loading, and texts measured before took another one's widths. */
  forget(): void {
    this.remembered.clear();
  }
}
