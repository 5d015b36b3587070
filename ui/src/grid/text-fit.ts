// Whether a cell's text fits its column, measured without laying anything out. A cell clips its
// text, with an ellipsis, only when it does not fit: every clip is a node that the engine carries
// through painting and compositing, and most cells never need one.
//
// Measuring a whole text takes the canvas a while, and a screen of new rows holds a hundred new
// names and paths; so a text is first summed from the widths of its characters, and measured
// whole only when the sum is too close to the room to tell.
import { TextWidths } from "../common/text-widths";

/**
 * Where characters may join or shape one another, or be one of two halves: right-to-left and
 * Indic scripts, surrogates of what lies beyond the first plane, joiners and variation selectors.
 * Only the whole text tells their width.
 */
const isShaped = (code: number) =>
  (code >= 0x0590 && code <= 0x1dff) ||
  (code >= 0xd800 && code <= 0xdfff) ||
  (code >= 0xfe00 && code <= 0xfe0f) ||
  code === 0x200d;
/** How far the sum of characters may be from the width of the text: kerning and rounding. */
const SUM_SLACK_PX = 2;
const SUM_SLACK_SHARE = 0.04;

export class TextFit {
  private widths = new TextWidths("");
  private readonly characters = new Map<number, number>();
  private font = "";

  /** Measures in this font from now on. */
  setFont(font: string): void {
    if (font === this.font) return;
    this.font = font;
    this.widths = new TextWidths(font);
    this.characters.clear();
  }

  /** Forgets what was measured, as when a font has finished loading. */
  forget(): void {
    this.widths.forget();
    this.characters.clear();
  }

  /**
   * Whether the text fits in `room` pixels. Digits are measured as zeros, which is what they take
   * with tabular figures; a pixel is kept in hand for rounding.
   */
  fits(text: string, room: number, tabular: boolean): boolean {
    if (text.length === 0) return true;
    const measured = tabular ? text.replace(/[0-9]/g, "0") : text;
    const sum = this.sumOfCharacters(measured);
    if (sum !== undefined) {
      const slack = SUM_SLACK_PX + sum * SUM_SLACK_SHARE;
      if (sum + slack <= room - 1) return true;
      if (sum - slack > room - 1) return false;
    }
    return this.widths.width(measured) <= room - 1;
  }

  private sumOfCharacters(text: string): number | undefined {
    let sum = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      if (isShaped(code)) return undefined;
      let width = this.characters.get(code);
      if (width === undefined) {
        width = this.widths.measure(text[i]!);
        this.characters.set(code, width);
      }
      sum += width;
    }
    return sum;
  }
}
