// Whether a cell's text fits its column, measured without laying anything out. A cell clips its
// text, with an ellipsis, only when it does not fit: every clip is a node that the engine carries
// through painting and compositing, and most cells never need one.

const MAX_REMEMBERED = 20_000;

export class TextFit {
  private readonly context = document.createElement("canvas").getContext("2d")!;
  private readonly widths = new Map<string, number>();
  private font = "";

  /** Measures in this font from now on; true when it differs from the one before. */
  setFont(font: string): boolean {
    if (font === this.font) return false;
    this.font = font;
    this.context.font = font;
    this.widths.clear();
    return true;
  }

  /** Forgets what was measured, as when a font has finished loading. */
  forget(): void {
    this.widths.clear();
  }

  /**
   * Whether the text fits in `room` pixels. Digits are measured as zeros, which is what they take
   * with tabular figures; a pixel is kept in hand for rounding.
   */
  fits(text: string, room: number, tabular: boolean): boolean {
    if (text.length === 0) return true;
    const measured = tabular ? text.replace(/[0-9]/g, "0") : text;
    let width = this.widths.get(measured);
    if (width === undefined) {
      if (this.widths.size >= MAX_REMEMBERED) this.widths.clear();
      width = this.context.measureText(measured).width;
      this.widths.set(measured, width);
    }
    return width <= room - 1;
  }
}
