// The scrolling part of the results grid. Only the rows near the viewport exist as elements.
import { closestTarget, el } from "../common/dom";
import { COLUMNS, type ColumnWidths } from "./columns";
import { GridRow, type CellRoom, type Marks } from "./grid-row";
import type { ResultRows } from "./result-rows";
import type { RowCursor } from "./row-cursor";
import { TextFit } from "./text-fit";
import { ROW_HEIGHT, Viewport } from "./viewport";

export class GridBody {
  readonly element = el("div", { class: "grid-body", role: "rowgroup" });
  readonly scroller: HTMLElement;
  private readonly pool: GridRow[] = [];
  /** A stretched scroll position is too coarse to name a row, so the one asked for is kept. */
  private exact: { scrollTop: number; virtualTop: number; total: number } | undefined;
  /**
   * The scroll position and the viewport's height as last seen by the scroll and resize
   * observers, which see them while the layout is fresh: read in a render, they would force one.
   */
  private scrollTop: number | undefined;
  /** Whether the scroll position was last moved by the user, by the scroll bar or the wheel. */
  private userScrolled = false;
  private height: number | undefined;
  private toTop = false;
  private readonly fit = new TextFit();
  private room: { widths: ColumnWidths; room: CellRoom } | undefined;
  private insets: { name: number; plain: number } | undefined;
  /** The virtual top at the last render. */
  private drawnTop: number | undefined;
  /** Since a jump, until the rows in view are drawn with their data: the edges wait. */
  private jumping = false;
  /** Whether the last render left rows in view as placeholders. */
  private waiting = false;
  /** Whether it left some of them as placeholders although their data had come. */
  private held = false;
  /** The row whose cell under the pointer carries a tooltip. */
  private titled: GridRow | undefined;

  constructor(
    private readonly gridId: string,
    private readonly header: HTMLElement,
    private readonly rows: ResultRows,
    private readonly cursor: RowCursor,
  ) {
    this.scroller = el("div", { class: "grid-scroller" }, header, this.element);
    this.scroller.addEventListener(
      "scroll",
      () => {
        this.scrollTop = this.scroller.scrollTop;
        this.userScrolled = this.exact?.scrollTop !== this.scrollTop;
      },
      { passive: true },
    );
    new ResizeObserver(() => {
      this.height = Math.max(0, this.scroller.clientHeight - this.header.offsetHeight);
    }).observe(this.scroller);
    this.element.addEventListener("mouseover", (event) => this.hover(event));
    this.element.addEventListener("mouseleave", () => this.unhover());
    // Until its font is in, a text measures as another one would.
    document.fonts?.addEventListener("loadingdone", () => {
      this.fit.forget();
      this.room = undefined;
    });
  }

  /** Also gives the body its height, on which the scroll position depends. */
  viewport(): Viewport {
    this.height ??= Math.max(0, this.scroller.clientHeight - this.header.offsetHeight);
    const viewport = new Viewport(this.rows.total, this.height, window.devicePixelRatio || 1);
    const spacer = `${viewport.spacerHeight}px`;
    if (this.element.style.height !== spacer) this.element.style.height = spacer;
    return viewport;
  }

  /** The element of a row, while it is rendered. */
  rowElement(index: number): HTMLElement | null {
    return document.getElementById(this.rowId(index));
  }

  /** At the next render, which would otherwise lay out the old rows first. */
  scrollToTop(): void {
    this.exact = undefined;
    this.toTop = true;
  }

  scrollToRow(index: number): void {
    const viewport = this.viewport();
    const currentTop = this.virtualTop(viewport);
    const virtualTop = viewport.topShowing(index, currentTop);
    if (virtualTop === currentTop) return;
    this.scroller.scrollTop = viewport.scrollTop(virtualTop);
    this.scrollTop = this.scroller.scrollTop;
    this.exact = { scrollTop: this.scrollTop, virtualTop, total: this.rows.total };
  }

  /**
   * Whether the user has scrolled so far since the last render that none of the rows in view is
   * drawn as it is, as with the scroll bar's thumb. Asks once per scroll.
   */
  scrolledAway(marks: Marks): boolean {
    if (!this.userScrolled) return false;
    this.userScrolled = false;
    const viewport = this.viewport();
    const virtualTop = this.virtualTop(viewport);
    return this.jumpsTo(virtualTop, viewport.visibleRange(virtualTop), marks);
  }

  /**
   * Draws the rows near the viewport: those in view at once, and at most `edgeRows` of those
   * beyond the edges that are not drawn as they should be; the others are left as they are, out
   * of sight, for a later call, as hiding them would cost the engine more than drawing them.
   * After a jump that leaves none of the rows in view as it was, as by the scroll bar's thumb, or
   * to the top of a new result, the rows beyond the edges wait until those in view are drawn with
   * their data, so that the frames that show the rows in view lay out and paint only them.
   * At most `filledRows` placeholders in view are filled with rows that have come; the others
   * stay placeholders for a later call (`heldInView`). Gives whether rows beyond the edges wait
   * to be drawn.
   */
  render(marks: Marks, widths: ColumnWidths, edgeRows: number, filledRows: number): boolean {
    if (this.toTop) {
      this.toTop = false;
      this.jumping = true;
      this.scrollTop = 0;
      this.scroller.scrollTop = 0;
    }
    const viewport = this.viewport();
    const virtualTop = this.virtualTop(viewport);
    const shift = this.currentScrollTop(viewport) - virtualTop;
    const { first, last } = viewport.rowRange(virtualTop);
    const inView = viewport.visibleRange(virtualTop);
    this.growPool(last - first + 1);
    const room = this.roomFor(widths);
    if (this.jumpsTo(virtualTop, inView, marks)) this.jumping = true;
    this.drawnTop = virtualTop;

    let allFresh = true;
    let deferred = false;
    this.waiting = false;
    this.held = false;
    // Row i always uses element i modulo the pool size, so rows that stay in view keep theirs.
    for (let index = first; index < first + this.pool.length; index++) {
      const row = this.pool[index % this.pool.length]!;
      if (index > last) {
        row.hide();
        continue;
      }
      const id = this.rowId(index);
      const cached = this.rows.cache.row(index);
      const beyondEdge = index < inView.first || index > inView.last;
      if (beyondEdge && !row.shows(id, cached?.row, marks)) {
        const waits = this.jumping || edgeRows-- <= 0;
        deferred ||= waits;
        if (waits) continue;
      }
      // A placeholder in view is filled once its row has come, if this task has room for it.
      const held =
        !beyondEdge && cached !== undefined && row.shows(id, undefined, marks) && filledRows-- <= 0;
      this.held ||= held;
      if (!beyondEdge && (!cached || held)) this.waiting = true;
      row.place(id, index, index * ROW_HEIGHT + shift);
      row.fill(held ? undefined : cached?.row, marks, room, this.fit);
      row.setState(
        this.cursor.selection.has(index),
        index === this.cursor.active,
        cached?.stale ?? false,
      );
      allFresh &&= cached?.stale === false;
    }
    this.rows.prefetch(first, last);
    if (allFresh && !deferred) this.rows.cache.dropStale();
    // Until the rows in view have their data, the page that brings it draws again.
    if (this.jumping && (this.held || !this.loaded(inView.first, inView.last))) return false;
    this.jumping = false;
    return deferred;
  }

  /** Whether rows in view are drawn as placeholders, waiting for their data. */
  get waitingInView(): boolean {
    return this.waiting;
  }

  /** Whether rows in view were left as placeholders, their data in, for want of room. */
  get heldInView(): boolean {
    return this.held;
  }

  /** Whether a render at this top would leave none of the rows in view as they are drawn. */
  private jumpsTo(
    virtualTop: number,
    inView: { first: number; last: number },
    marks: Marks,
  ): boolean {
    return virtualTop !== this.drawnTop && this.noneDrawn(inView.first, inView.last, marks);
  }

  /** Whether none of the rows from `first` to `last` is drawn as it is, and there are some. */
  private noneDrawn(first: number, last: number, marks: Marks): boolean {
    for (let index = first; index <= last; index++) {
      const row = this.pool[index % this.pool.length]!;
      if (row.shows(this.rowId(index), this.rows.cache.row(index)?.row, marks)) return false;
    }
    return last >= first;
  }

  private rowId(index: number): string {
    return `${this.gridId}-r${index}`;
  }

  /** Whether every row from `first` to `last` can be drawn, none of them as a placeholder. */
  loaded(first: number, last: number): boolean {
    for (let index = first; index <= last; index++) {
      if (!this.rows.cache.row(index)) return false;
    }
    return true;
  }

  /** The rows the next render would draw. */
  rangeToRender(): { first: number; last: number } {
    const viewport = this.viewport();
    return viewport.rowRange(this.toTop ? 0 : this.virtualTop(viewport));
  }

  /** As the engine will have it once it lays out the body at its new height. */
  private currentScrollTop(viewport: Viewport): number {
    this.scrollTop ??= this.scroller.scrollTop;
    const end = Math.max(0, viewport.spacerHeight - viewport.height);
    return Math.min(this.scrollTop, end);
  }

  private virtualTop(viewport: Viewport): number {
    const scrollTop = this.currentScrollTop(viewport);
    if (this.exact?.scrollTop !== scrollTop || this.exact.total !== this.rows.total) {
      this.exact = undefined;
    }
    return this.exact?.virtualTop ?? viewport.virtualTop(scrollTop);
  }

  /** The room of each column's text, from the widths and the cells' insets and font. */
  private roomFor(widths: ColumnWidths): CellRoom {
    if (this.room?.widths === widths) return this.room.room;
    const sample = this.pool[0];
    if (sample && !this.insets) {
      const inset = (style: CSSStyleDeclaration) =>
        parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
      const plain = getComputedStyle(sample.plainCell);
      this.insets = { name: inset(getComputedStyle(sample.nameCell)), plain: inset(plain) };
      const { fontStyle, fontWeight, fontSize, fontFamily } = plain;
      this.fit.setFont(`${fontStyle} ${fontWeight} ${fontSize} ${fontFamily}`);
    }
    const { insets } = this;
    const room = Object.fromEntries(
      COLUMNS.map(({ key }) => [
        key,
        widths[key] - ((key === "name" ? insets?.name : insets?.plain) ?? 0),
      ]),
    ) as CellRoom;
    if (insets) this.room = { widths, room }; // without rows there is nothing to measure
    return room;
  }

  private hover(event: MouseEvent): void {
    const cell = closestTarget(event, ".cell");
    const row = this.pool.find((candidate) => candidate.element === cell?.parentElement);
    if (row !== this.titled) this.unhover();
    if (row && cell && row.showTitle(cell)) this.titled = row;
  }

  private unhover(): void {
    this.titled?.hideTitle();
    this.titled = undefined;
  }

  private growPool(size: number): void {
    while (this.pool.length < size) {
      const row = new GridRow();
      this.pool.push(row);
      this.element.append(row.element);
    }
  }
}
