// Which rows a scroll position shows. Browsers limit the height of an element, so a long result
// scrolls in a shorter spacer and the position is stretched over the rows' real height.

export const ROW_HEIGHT = 24;
/** Rows drawn beyond each edge, enough for a few turns of the wheel before they are needed. */
const OVERSCAN_ROWS = 20;
const MAX_SPACER_HEIGHT = 30_000_000;
/** The engine's limit is 2^25 device pixels, which on a scaled screen is the lower one. */
const MAX_SPACER_DEVICE_PIXELS = 33_000_000;

export class Viewport {
  readonly spacerHeight: number;
  /** Pixels of rows per pixel of scrolling. */
  private readonly stretch: number;
  private readonly maxTop: number;

  constructor(
    private readonly total: number,
    readonly height: number,
    pixelRatio: number,
  ) {
    const realHeight = total * ROW_HEIGHT;
    this.spacerHeight = Math.min(
      realHeight,
      MAX_SPACER_HEIGHT,
      Math.floor(MAX_SPACER_DEVICE_PIXELS / pixelRatio),
    );
    this.maxTop = Math.max(0, realHeight - height);
    this.stretch = this.spacerHeight > height ? this.maxTop / (this.spacerHeight - height) : 1;
  }

  /** How far down the rows the top of the viewport is. */
  virtualTop(scrollTop: number): number {
    if (this.stretch === 1) return scrollTop;
    // This far down the position moves in steps of two pixels, and may stop one short of the end.
    const atEnd = scrollTop >= this.spacerHeight - this.height - 2;
    return atEnd ? this.maxTop : Math.round(scrollTop * this.stretch);
  }

  scrollTop(virtualTop: number): number {
    return virtualTop / this.stretch;
  }

  /** The rows to render, both ends included; `last` is below `first` when there are none. */
  rowRange(virtualTop: number): { first: number; last: number } {
    const { first, last } = this.visibleRange(virtualTop);
    // One more below: the row that the next pixel of scrolling brings in.
    return {
      first: Math.max(0, first - OVERSCAN_ROWS),
      last: Math.min(this.total - 1, last + 1 + OVERSCAN_ROWS),
    };
  }

  /** The rows any part of which is in view, both ends included; `last` is below `first` when none. */
  visibleRange(virtualTop: number): { first: number; last: number } {
    return {
      first: Math.max(0, Math.floor(virtualTop / ROW_HEIGHT)),
      last: Math.min(this.total - 1, Math.ceil((virtualTop + this.height) / ROW_HEIGHT) - 1),
    };
  }

  /** The virtual top nearest to the given one at which the whole row is visible. */
  topShowing(index: number, virtualTop: number): number {
    const rowTop = index * ROW_HEIGHT;
    return Math.min(rowTop, Math.max(virtualTop, rowTop + ROW_HEIGHT - this.height));
  }

  /** How many rows Page Up and Page Down move. */
  pageStep(): number {
    return Math.max(1, Math.floor(this.height / ROW_HEIGHT) - 1);
  }
}
