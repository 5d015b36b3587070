// The scrolling part of the results grid. Only the rows near the viewport exist as elements.
import { el } from "../common/dom";
import { GridRow, type Marks } from "./grid-row";
import type { ResultRows } from "./result-rows";
import type { RowCursor } from "./row-cursor";
import { ROW_HEIGHT, Viewport } from "./viewport";

export class GridBody {
  readonly element = el("div", { class: "grid-body", role: "rowgroup" });
  readonly scroller: HTMLElement;
  private readonly pool: GridRow[] = [];
  /** A stretched scroll position is too coarse to name a row, so the one asked for is kept. */
  private exact: { scrollTop: number; virtualTop: number; total: number } | undefined;

  constructor(
    private readonly gridId: string,
    private readonly header: HTMLElement,
    private readonly rows: ResultRows,
    private readonly cursor: RowCursor,
  ) {
    this.scroller = el("div", { class: "grid-scroller" }, header, this.element);
  }

  /** Also gives the body its height, on which the scroll position depends. */
  viewport(): Viewport {
    const height = Math.max(0, this.scroller.clientHeight - this.header.offsetHeight);
    const viewport = new Viewport(this.rows.total, height, window.devicePixelRatio || 1);
    this.element.style.height = `${viewport.spacerHeight}px`;
    return viewport;
  }

  /** The element of a row, while it is rendered. */
  rowElement(index: number): HTMLElement | null {
    return document.getElementById(this.rowId(index));
  }

  scrollToTop(): void {
    this.exact = undefined;
    this.scroller.scrollTop = 0;
  }

  scrollToRow(index: number): void {
    const viewport = this.viewport();
    const currentTop = this.virtualTop(viewport);
    const virtualTop = viewport.topShowing(index, currentTop);
    if (virtualTop === currentTop) return;
    this.scroller.scrollTop = viewport.scrollTop(virtualTop);
    this.exact = { scrollTop: this.scroller.scrollTop, virtualTop, total: this.rows.total };
  }

  render(marks: Marks): void {
    const viewport = this.viewport();
    const virtualTop = this.virtualTop(viewport);
    const shift = this.scroller.scrollTop - virtualTop;
    const { first, last } = viewport.rowRange(virtualTop);
    this.growPool(last - first + 1);

    let allFresh = true;
    // Row i always uses element i modulo the pool size, so rows that stay in view keep theirs.
    for (let index = first; index < first + this.pool.length; index++) {
      const row = this.pool[index % this.pool.length]!;
      if (index > last) {
        row.hide();
        continue;
      }
      const cached = this.rows.cache.row(index);
      row.place(this.rowId(index), index, index * ROW_HEIGHT + shift);
      row.fill(cached?.row, marks);
      row.setState(
        this.cursor.selection.has(index),
        index === this.cursor.active,
        cached?.stale ?? false,
      );
      allFresh &&= cached?.stale === false;
    }
    this.rows.prefetch(first, last);
    if (allFresh) this.rows.cache.dropStale();
  }

  private rowId(index: number): string {
    return `${this.gridId}-r${index}`;
  }

  private virtualTop(viewport: Viewport): number {
    const { scrollTop } = this.scroller;
    if (this.exact?.scrollTop !== scrollTop || this.exact.total !== this.rows.total) {
      this.exact = undefined;
    }
    return this.exact?.virtualTop ?? viewport.virtualTop(scrollTop);
  }

  private growPool(size: number): void {
    while (this.pool.length < size) {
      const row = new GridRow();
      this.pool.push(row);
      this.element.append(row.element);
    }
  }
}
