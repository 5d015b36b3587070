// One row element of the results grid, reused for whichever result scrolls into its place. Each cell
// is one element holding its text, the name's icon being the cell's background image, so a row is
// cheap to lay out and paint; and only what changed is written.
import type { ResultRow, SortKey } from "../backend/types";
import { category, typeLabel } from "../common/categories";
import { el, setAttribute, setText } from "../common/dom";
import { formatDate, formatSize } from "../common/format";
import { iconImageClass } from "../common/type-icon";
import { COLUMNS, cellWidth } from "./columns";
import { renderHighlighted } from "./marks";
import type { TextFit } from "./text-fit";
import "./grid-row.css";

/** The words to mark. A new object stands for new words. */
export interface Marks {
  terms: readonly string[];
  pathTerms: readonly string[];
  matchCase: boolean;
}

/** The pixels each column has for its text. A new object stands for new widths. */
export type CellRoom = Record<SortKey, number>;

/** Cells whose text is shown with tabular figures. */
const TABULAR: ReadonlySet<SortKey> = new Set(["size", "modified", "created"]);
/** Cells that show their whole text as a tooltip. */
type TitledKey = "name" | "path";

/** Whether two rows, as the back end sent them, show the same. */
function sameRow(a: ResultRow, b: ResultRow): boolean {
  return (
    a.id === b.id &&
    a.name === b.name &&
    a.path === b.path &&
    a.ext === b.ext &&
    a.size === b.size &&
    a.isDir === b.isDir &&
    a.modified === b.modified &&
    a.created === b.created &&
    a.snippet === b.snippet
  );
}

export class GridRow {
  private readonly cells = Object.fromEntries(
    COLUMNS.map(({ key, cellClass }) => [
      key,
      el("div", { class: `cell ${cellClass}`, role: "gridcell", style: cellWidth(key) }),
    ]),
  ) as Record<SortKey, HTMLDivElement>;
  readonly element = el("div", { class: "grid-row", role: "row" }, ...Object.values(this.cells));

  /**
   * What the element shows now. Rows never change once received, so identity tells; a row of
   * another page or result may show the same, which its content tells.
   */
  private shown: { row: ResultRow; marks: Marks } | undefined;
  private readonly texts = new Map<SortKey, string>();
  private fitted: CellRoom | undefined;
  /** The cell under the pointer, which alone carries a tooltip. */
  private titled: TitledKey | undefined;
  /** The class of the icon the name cell shows. */
  private icon = "";
  private offset = NaN;
  /** The selected, active and stale flags as last set, as bits. */
  private state = -1;

  /** A cell of the row, for the style it is drawn with. */
  get nameCell(): HTMLElement {
    return this.cells.name;
  }

  get plainCell(): HTMLElement {
    return this.cells.type;
  }

  /**
   * Placed by its top rather than moved by a transform: every transform is a node that the engine
   * carries through painting, while a box of its own size that only moves is not laid out anew.
   */
  place(id: string, index: number, offset: number): void {
    const { element } = this;
    if (offset !== this.offset) element.style.top = `${offset}px`;
    this.offset = offset;
    if (element.id === id) return;
    element.id = id;
    element.hidden = false;
    element.dataset.idx = String(index);
    element.setAttribute("aria-rowindex", String(index + 2)); // from 1, after the header
  }

  /**
   * The id goes too, since another element may take this one's index; and the texts, so that
   * what a hidden element holds does not depend on what it showed.
   */
  hide(): void {
    if (this.element.hidden) return;
    this.element.hidden = true;
    this.element.removeAttribute("id");
    delete this.element.dataset.idx;
    this.hideTitle();
    this.clear();
  }

  /** Whether the element shows this row (a placeholder when none) under this id. */
  shows(id: string, row: ResultRow | undefined, marks: Marks): boolean {
    if (this.element.id !== id) return false;
    return row ? this.shown?.row === row && this.shown.marks === marks : !this.shown;
  }

  setState(selected: boolean, active: boolean, stale: boolean): void {
    const state = (selected ? 1 : 0) | (active ? 2 : 0) | (stale ? 4 : 0);
    if (state === this.state) return;
    this.state = state;
    setAttribute(this.element, "aria-selected", String(selected));
    this.element.classList.toggle("active", active);
    this.element.classList.toggle("stale", stale);
  }

  /**
   * Without a row the element shows a placeholder: empty cells, with a bar in the place of the
   * name. Then clips the cells whose text is too long.
   */
  fill(row: ResultRow | undefined, marks: Marks, room: CellRoom, fit: TextFit): void {
    setAttribute(this.element, "aria-busy", row ? null : "true");
    // The bar is drawn by a class of the name cell, which restyles less than a rule on the row.
    this.cells.name.classList.toggle("bar", !row);
    if (!row) {
      this.clear();
      if (this.titled) this.writeTitle();
      return;
    }
    const { shown } = this;
    if (!shown || shown.row !== row || shown.marks !== marks) {
      this.shown = { row, marks };
      // As a query grows, the rows at the top mostly stay and only their marks change.
      if (shown && sameRow(shown.row, row)) {
        if (shown.marks !== marks) this.mark(marks);
      } else {
        this.write(row, marks);
        this.fitted = undefined;
      }
    }
    if (this.fitted === room) return;
    this.fitted = room;
    for (const [key, text] of this.texts) {
      this.cells[key].classList.toggle("cut", !fit.fits(text, room[key], TABULAR.has(key)));
    }
  }

  /** Gives the cell the tooltip of what it shows; false for a cell that has none. */
  showTitle(cell: Element): boolean {
    const key = cell === this.cells.name ? "name" : cell === this.cells.path ? "path" : undefined;
    if (key === undefined) return false;
    if (this.titled !== key) this.hideTitle();
    this.titled = key;
    this.writeTitle();
    return true;
  }

  hideTitle(): void {
    if (this.titled) this.cells[this.titled].removeAttribute("title");
    this.titled = undefined;
  }

  /** The name cell keeps its icon's class, which a placeholder's bar covers: one restyle less. */
  private clear(): void {
    if (!this.shown) return;
    this.shown = undefined;
    for (const key of this.texts.keys()) this.cells[key].replaceChildren();
    this.texts.clear();
  }

  private write(row: ResultRow, marks: Marks): void {
    const { cells, texts } = this;
    const icon = iconImageClass(category(row.ext, row.isDir));
    if (icon !== this.icon) {
      // Only the icon's class changes: the cut cell stays cut.
      if (this.icon) cells.name.classList.replace(this.icon, icon);
      else cells.name.classList.add(icon);
      this.icon = icon;
    }
    texts.set("name", row.name);
    texts.set("path", row.path);
    texts.set("type", typeLabel(row.ext, row.isDir));
    texts.set("size", row.size > 0 || !row.isDir ? formatSize(row.size) : "");
    texts.set("modified", formatDate(row.modified));
    texts.set("created", formatDate(row.created));
    this.mark(marks);
    for (const key of ["type", "size", "modified", "created"] as const) {
      setText(cells[key], texts.get(key)!);
    }
    if (this.titled) this.writeTitle();
  }

  /** Writes the name and the path with these words marked. */
  private mark(marks: Marks): void {
    const { cells, texts } = this;
    renderHighlighted(cells.name, texts.get("name")!, marks.terms, marks.matchCase);
    renderHighlighted(cells.path, texts.get("path")!, marks.pathTerms, marks.matchCase);
  }

  private writeTitle(): void {
    const row = this.shown?.row;
    const key = this.titled!;
    // A placeholder has no tooltip.
    const title = !row
      ? null
      : key === "path"
        ? row.path
        : row.snippet
          ? `${row.name}\n${row.snippet}`
          : row.name;
    setAttribute(this.cells[key], "title", title || null);
  }
}
