// A result set of any length as a table in which the user scrolls, selects and acts.
import type { ResultRow } from "../backend/types";
import {
  afterNextPaint,
  closestTarget,
  el,
  nextTask,
  onceDue,
  oncePerFrame,
  prepareToPaint,
  setAttribute,
  setHidden,
  setText,
} from "../common/dom";
import { clamp } from "../common/values";
import { translate } from "../i18n/i18n";
import { COLUMNS } from "./columns";
import { GridBody } from "./grid-body";
import { GridHeader, type HeaderCallbacks } from "./grid-header";
import type { Marks } from "./grid-row";
import { ResultRows, type RowSource } from "./result-rows";
import { RowCursor, type Modifiers } from "./row-cursor";
import "./results-grid.css";

export interface GridCallbacks extends HeaderCallbacks, RowSource {
  onOpen(): void;
  onReveal(): void;
  onCopy(): void;
  onContextMenu(x: number, y: number): void;
  /** The focus should go back to the query box. */
  onEscape(): void;
  onActiveRow(row: ResultRow | undefined, selectedCount: number): void;
}

const MAIN_BUTTON = 0;
const SECONDARY_BUTTON = 2;
const MENU_INDENT = 48;
const MENU_TOP_WITHOUT_ROW = 40;
/**
 * How long a new result may keep the rows shown before it while its first rows are on their way:
 * they usually come within a frame, and a frame of placeholders before them costs as much as the
 * rows themselves. Placeholders show for rows that take longer.
 */
const ROWS_ON_THEIR_WAY_MS = 50;
/** Rows beyond the edges are drawn in tasks of their own, this many at a time, between frames. */
const EDGE_ROWS_PER_TASK = 8;
/**
 * Placeholders in view whose rows have come are filled this many at a time, each lot laid out in a
 * task of its own: a screen of rows never seen before takes the engine too long for one task.
 */
const FILLED_ROWS_PER_TASK = 10;

let gridCount = 0;

function modifiersOf(event: MouseEvent | KeyboardEvent): Modifiers {
  return { shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey };
}

export class ResultsGrid {
  readonly root = el("div", {
    id: `grid${++gridCount}`,
    class: "grid",
    role: "grid",
    tabindex: 0,
    "aria-label": translate("results.label"),
    "aria-multiselectable": "true",
    "aria-colcount": COLUMNS.length,
    "aria-rowcount": 1,
  });
  private readonly empty = el("div", { class: "grid-empty", text: translate("results.empty") });
  private readonly cursor = new RowCursor();
  private readonly scheduleRender = oncePerFrame(() => this.render());
  private readonly rows: ResultRows;
  private readonly header: GridHeader;
  private readonly body: GridBody;
  private marks: Marks = { terms: [], pathTerms: [], matchCase: false };
  private lastReport = "";
  /** Until then a render waits for the rows of a new result rather than draw placeholders. */
  private holdUntil = 0;
  private readonly drawnWaiters: (() => void)[] = [];
  /**
   * Draws, and lays out, in a task of its own: the next lot of placeholders in view whose rows
   * have come, or the rows of a far scroll.
   */
  private readonly drawInView = onceDue(() => this.drawNow());
  /**
   * Draws the rows beyond the edges, a few at a time, once the frame that shows the rows in view
   * is out: so the frames while the rows scroll have mostly only to move them.
   */
  private readonly drawEdges = onceDue(() => this.drawNow(EDGE_ROWS_PER_TASK));

  constructor(
    host: HTMLElement,
    private readonly callbacks: GridCallbacks,
  ) {
    this.rows = new ResultRows(callbacks, () => this.renderArrived());
    this.header = new GridHeader(this.root, callbacks, this.scheduleRender);
    this.body = new GridBody(this.root.id, this.header.element, this.rows, this.cursor);
    this.root.append(this.body.scroller, this.empty);
    host.append(this.root);
    this.wireEvents();
  }

  get hasRows(): boolean {
    return this.rows.total > 0;
  }

  /** With `keep`, selection and scroll position stay, and the old rows until new ones arrive. */
  setResult(gen: number, total: number, keep: boolean): void {
    this.rows.setResult(gen, total, keep);
    if (keep) {
      this.cursor.clampTo(total);
    } else {
      this.cursor.reset();
      this.body.scrollToTop();
    }
    setAttribute(this.root, "aria-rowcount", String(total + 1));
    setHidden(this.empty, total > 0);
    // Asked for at once, without waiting for the frame, which can then show them.
    const { first, last } = this.body.rangeToRender();
    this.rows.prefetch(first, last);
    if (!this.body.loaded(first, last)) {
      this.holdUntil = performance.now() + ROWS_ON_THEIR_WAY_MS;
      setTimeout(this.scheduleRender, ROWS_ON_THEIR_WAY_MS);
    }
    // Asked for even while the rows are on their way: the engine then takes the frame as soon as
    // they are drawn, where a frame first asked for when they come may wait for the next but one.
    this.scheduleRender();
    this.reportActiveRow();
  }

  /**
   * Resolves once the grid has drawn what it was given: the rows of a new result, or their
   * placeholders when the rows are late.
   */
  drawn(): Promise<void> {
    return new Promise((resolve) => this.drawnWaiters.push(resolve));
  }

  setSortedResult(gen: number): void {
    this.setResult(gen, this.rows.total, false);
  }

  setEmptyText(text: string): void {
    setText(this.empty, text);
  }

  setTerms(terms: string[], pathTerms: string[], matchCase: boolean): void {
    this.marks = { terms, pathTerms, matchCase };
    this.scheduleRender();
  }

  setWidths(widths: Record<string, unknown>): void {
    this.header.setWidths(widths);
  }

  focus(makeFirstActive: boolean): void {
    if (makeFirstActive && this.cursor.active < 0) this.moveTo(0, { shift: false, ctrl: false });
    this.root.focus({ preventScroll: true });
  }

  selectedCount(): number {
    return this.cursor.count();
  }

  selectedRows(limit = 10_000): Promise<ResultRow[]> {
    return this.rows.load(this.cursor.indices(limit));
  }

  /**
   * Rows that end a new result's wait are drawn and laid out at once, while the frame that will
   * show them is still to come: that frame has only to paint them, and no task does all three.
   * Rows for placeholders in view are drawn in tasks of their own, a lot at a time, so that pages
   * that come together are not all drawn in the task that reads them. Others wait for the next
   * frame, which may have more to draw.
   */
  private renderArrived(): void {
    if (this.holdUntil) this.drawNow();
    else if (this.body.waitingInView) this.drawInView(nextTask);
    else this.scheduleRender();
  }

  /**
   * Draws, then lays out what it drew and prepares it for painting in the same task, once what
   * waits for the drawing (the count of the status bar) has been written too: the frame that shows
   * it has then only to paint.
   */
  private drawNow(edgeRows = 0): void {
    if (this.render(edgeRows)) queueMicrotask(() => prepareToPaint(this.root));
  }

  /** Whether it drew. */
  private render(edgeRows = 0): boolean {
    // The frame that shows a far scroll shows no rows, as it would if it were late: drawing,
    // laying out and painting a screen of new rows takes the engine longer than a frame. They are
    // drawn and laid out in a task of their own, and the next frame paints them.
    if (this.body.scrolledAway(this.marks)) {
      const { first, last } = this.body.rangeToRender();
      this.rows.prefetch(first, last);
      this.drawInView(nextTask);
      return false;
    }
    // A render that waits draws nothing, so the rows that end the wait are drawn as they come.
    if (performance.now() < this.holdUntil) {
      const { first, last } = this.body.rangeToRender();
      if (!this.body.loaded(first, last)) return false;
    }
    this.holdUntil = 0;
    const edgesWait = this.body.render(
      this.marks,
      this.header.widths,
      edgeRows,
      FILLED_ROWS_PER_TASK,
    );
    if (this.body.heldInView) this.drawInView(nextTask);
    else if (edgesWait) this.drawEdges(edgeRows > 0 ? nextTask : afterNextPaint);
    for (const resolve of this.drawnWaiters.splice(0)) resolve();
    setAttribute(
      this.root,
      "aria-activedescendant",
      this.body.rowElement(this.cursor.active)?.id ?? null,
    );
    this.reportActiveRow();
    return true;
  }

  private reportActiveRow(): void {
    const { active, selection } = this.cursor;
    const row = this.rows.cache.row(active)?.row;
    const report = [this.rows.gen, active, row?.id, selection.version].join();
    if (report === this.lastReport) return;
    this.lastReport = report;
    this.callbacks.onActiveRow(row, selection.count());
  }

  private wireEvents(): void {
    const { scroller, element: rows } = this.body;
    scroller.addEventListener(
      "scroll",
      () => {
        this.holdUntil = 0; // rows that move with the scroll bar are drawn as they are
        this.scheduleRender();
      },
      { passive: true },
    );
    new ResizeObserver(this.scheduleRender).observe(scroller);
    rows.addEventListener("mousedown", (event) => this.pressRow(event));
    rows.addEventListener("mouseup", ({ button, clientX, clientY }) => {
      if (button === SECONDARY_BUTTON) this.callbacks.onContextMenu(clientX, clientY);
    });
    rows.addEventListener("dblclick", (event) => {
      if (this.rowIndexAt(event) !== undefined) this.callbacks.onOpen();
    });
    this.root.addEventListener("contextmenu", (event) => event.preventDefault());
    this.root.addEventListener("keydown", (event) => {
      if (event.target !== this.root) return;
      if (!this.handleMoveKey(event) && !this.handleActionKey(event)) return;
      event.preventDefault();
      this.scheduleRender();
    });
  }

  private rowIndexAt(event: Event): number | undefined {
    const index = Number(closestTarget(event, ".grid-row")?.dataset.idx);
    return index < this.rows.total ? index : undefined;
  }

  private pressRow(event: MouseEvent): void {
    const index = this.rowIndexAt(event);
    if (index === undefined) return;
    if (event.button === MAIN_BUTTON) this.cursor.click(index, modifiersOf(event));
    else if (event.button === SECONDARY_BUTTON) this.cursor.touch(index);
    else return;
    this.focus(false);
    this.scheduleRender();
  }

  private moveTo(target: number, modifiers: Modifiers): void {
    if (!this.hasRows) return;
    const index = clamp(target, 0, this.rows.total - 1);
    this.cursor.moveTo(index, modifiers);
    this.body.scrollToRow(index);
    this.scheduleRender();
  }

  private handleMoveKey(event: KeyboardEvent): boolean {
    const { active } = this.cursor;
    const step = this.body.viewport().pageStep();
    const target = {
      ArrowDown: active + 1,
      ArrowUp: active - 1,
      PageDown: Math.max(active, 0) + step,
      PageUp: active - step,
      Home: 0,
      End: this.rows.total - 1,
    }[event.key];
    if (target === undefined) return false;
    if (event.key === "ArrowUp" && active <= 0 && !event.shiftKey) this.callbacks.onEscape();
    else this.moveTo(target, modifiersOf(event));
    return true;
  }

  private handleActionKey(event: KeyboardEvent): boolean {
    const { key } = event;
    const { shift, ctrl } = modifiersOf(event);
    const isMenuKey = key === "ContextMenu" || (key === "F10" && shift);
    if (key === "Enter" && ctrl) this.callbacks.onReveal();
    else if (key === "Enter") this.callbacks.onOpen();
    else if (key === "Escape") this.callbacks.onEscape();
    else if (key === " ") this.selectActive(ctrl);
    else if (isMenuKey) this.callbacks.onContextMenu(...this.activeRowPoint());
    else if (ctrl && key.toLowerCase() === "a") this.cursor.selection.all(this.rows.total);
    else if (ctrl && key.toLowerCase() === "c") this.callbacks.onCopy();
    else return false;
    return true;
  }

  private selectActive(toggle: boolean): void {
    const { active } = this.cursor;
    if (active < 0) return;
    if (toggle) this.cursor.click(active, { shift: false, ctrl: true });
    else this.cursor.touch(active);
  }

  /** Where a context menu opened by keyboard goes. */
  private activeRowPoint(): [x: number, y: number] {
    const row = this.body.rowElement(this.cursor.active)?.getBoundingClientRect();
    const grid = this.root.getBoundingClientRect();
    return row
      ? [row.left + MENU_INDENT, row.bottom]
      : [grid.left + MENU_INDENT, grid.top + MENU_TOP_WITHOUT_ROW];
  }
}
