// One row element of the results grid, reused for whichever result scrolls into its place.
import type { ResultRow } from "../backend/types";
import { category, typeLabel } from "../common/categories";
import { el, setAttribute, setText } from "../common/dom";
import { formatDate, formatSize } from "../common/format";
import { blankTypeIcon, setTypeIcon } from "../common/type-icon";
import { COLUMNS, cellWidth } from "./columns";
import { renderHighlighted } from "./marks";
import "./grid-row.css";

/** The words to mark. A new object stands for new words. */
export interface Marks {
  terms: readonly string[];
  pathTerms: readonly string[];
  matchCase: boolean;
}

export class GridRow {
  private readonly icon = blankTypeIcon();
  private readonly name = el("span");
  private readonly cells = Object.fromEntries(
    COLUMNS.map(({ key, cellClass }) => [
      key,
      el("div", { class: `cell ${cellClass}`, role: "gridcell", style: cellWidth(key) }),
    ]),
  ) as Record<(typeof COLUMNS)[number]["key"], HTMLDivElement>;
  readonly element = el("div", { class: "grid-row", role: "row" }, ...Object.values(this.cells));

  /** What the element shows now. Rows never change once received, so identity tells. */
  private shown: { row: ResultRow | undefined; marks: Marks } | undefined;
  private offset = NaN;

  constructor() {
    this.cells.name.append(this.icon, this.name);
  }

  place(id: string, index: number, offset: number): void {
    const { element } = this;
    if (offset !== this.offset) element.style.transform = `translateY(${offset}px)`;
    this.offset = offset;
    if (element.id === id) return;
    element.id = id;
    element.hidden = false;
    element.dataset.idx = String(index);
    element.setAttribute("aria-rowindex", String(index + 2)); // from 1, after the header
  }

  /** The id goes too, since another element may take this one's index. */
  hide(): void {
    if (this.element.hidden) return;
    this.element.hidden = true;
    this.element.removeAttribute("id");
    delete this.element.dataset.idx;
  }

  setState(selected: boolean, active: boolean, stale: boolean): void {
    setAttribute(this.element, "aria-selected", String(selected));
    this.element.classList.toggle("active", active);
    this.element.classList.toggle("stale", stale);
  }

  /** Without a row the element shows a placeholder. */
  fill(row: ResultRow | undefined, marks: Marks): void {
    if (this.shown && this.shown.row === row && this.shown.marks === marks) return;
    this.shown = { row, marks };
    const { cells } = this;
    setAttribute(this.element, "aria-busy", row ? null : "true");
    if (row) setTypeIcon(this.icon, category(row.ext, row.isDir));
    renderHighlighted(this.name, row?.name ?? "", marks.terms, marks.matchCase);
    renderHighlighted(cells.path, row?.path ?? "", marks.pathTerms, marks.matchCase);
    setAttribute(
      cells.name,
      "title",
      row?.snippet ? `${row.name}\n${row.snippet}` : (row?.name ?? null),
    );
    setAttribute(cells.path, "title", row?.path ?? null);
    setText(cells.type, row ? typeLabel(row.ext, row.isDir) : "");
    setText(cells.size, row && (row.size > 0 || !row.isDir) ? formatSize(row.size) : "");
    setText(cells.modified, formatDate(row?.modified));
    setText(cells.created, formatDate(row?.created));
  }
}
