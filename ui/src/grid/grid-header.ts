// The header row of the results grid: sorting by a click, resizing by pointer or keyboard.
import type { SortKey } from "../backend/types";
import { el, icon, setAttribute } from "../common/dom";
import { translate } from "../i18n/i18n";
import {
  columnVariables,
  COLUMNS,
  defaultWidths,
  MAX_COLUMN_WIDTH,
  withWidths,
  type Column,
  type ColumnWidths,
} from "./columns";
import "./grid-header.css";

const SORT_COMMAND = "--sort";
const KEY_STEP = 10;
const SHIFT_KEY_STEP = 50;

export interface HeaderCallbacks {
  onSort(key: SortKey, descending: boolean): void;
  onWidths(widths: ColumnWidths): void;
}

export class GridHeader {
  readonly element = el("div", { class: "grid-head", role: "row", "aria-rowindex": 1 });
  private readonly cells = new Map<SortKey, { cell: HTMLElement; resizer: HTMLElement }>();
  private current = defaultWidths();
  private sortKey: SortKey = "name";
  private descending = false;

  constructor(
    private readonly grid: HTMLElement,
    private readonly callbacks: HeaderCallbacks,
    /** Called whenever the widths change, the rows being drawn for them. */
    private readonly onResized: () => void = () => {},
  ) {
    COLUMNS.forEach((column, index) => this.addCell(column, index));
    grid.addEventListener("command", (event) => {
      const { command, source } = event as Event & { command: string; source: HTMLElement };
      if (command === SORT_COMMAND) this.sortBy(source.dataset.key as SortKey);
    });
    this.setSort(this.sortKey, this.descending);
    this.setWidths({});
  }

  setSort(sortKey: SortKey, descending: boolean): void {
    this.sortKey = sortKey;
    this.descending = descending;
    const direction = descending ? "descending" : "ascending";
    for (const [key, { cell }] of this.cells) {
      setAttribute(cell, "aria-sort", key === sortKey ? direction : null);
    }
  }

  /** The widths as they stand; a change gives a new object. */
  get widths(): ColumnWidths {
    return this.current;
  }

  getWidths(): ColumnWidths {
    return { ...this.current };
  }

  setWidths(wanted: Record<string, unknown>): void {
    this.current = withWidths(this.current, wanted);
    for (const [name, value] of Object.entries(columnVariables(this.current))) {
      this.grid.style.setProperty(name, value);
    }
    for (const [key, { resizer }] of this.cells) {
      setAttribute(resizer, "aria-valuenow", String(this.current[key]));
    }
    this.onResized();
  }

  private sortBy(key: SortKey): void {
    this.setSort(key, key === this.sortKey && !this.descending);
    this.callbacks.onSort(this.sortKey, this.descending);
  }

  private addCell(column: Column, index: number): void {
    const { key } = column;
    const resizer = this.createResizer(column);
    const cell = el(
      "div",
      {
        class: key === "size" ? "colhead num" : "colhead",
        role: "columnheader",
        "aria-colindex": index + 1,
        "data-key": key,
      },
      this.createSortButton(key),
      resizer,
    );
    this.cells.set(key, { cell, resizer });
    this.element.append(cell);
  }

  private createSortButton(key: SortKey): HTMLElement {
    const button = el(
      "button",
      { type: "button", "data-key": key, "aria-description": translate("col.sortable") },
      el("span", { text: translate(`col.${key}`) }),
      icon("sort", "sort-ico"),
    );
    if ("commandForElement" in HTMLButtonElement.prototype) {
      button.setAttribute("command", SORT_COMMAND);
      button.setAttribute("commandfor", this.grid.id);
    } else {
      button.addEventListener("click", () => this.sortBy(key));
    }
    return button;
  }

  private createResizer({ key, minWidth, defaultWidth }: Column): HTMLElement {
    const resizer = el("div", {
      class: "col-resizer",
      role: "separator",
      tabindex: 0,
      "aria-orientation": "vertical",
      "aria-label": translate("col.resize", { col: translate(`col.${key}`) }),
      "aria-valuemin": minWidth,
      "aria-valuemax": MAX_COLUMN_WIDTH,
    });
    resizer.addEventListener("pointerdown", (event) => this.drag(resizer, key, event));
    resizer.addEventListener("dblclick", () => this.commitWidth(key, defaultWidth));
    resizer.addEventListener("keydown", (event) => {
      const direction = { ArrowLeft: -1, ArrowRight: 1 }[event.key];
      if (!direction) return;
      event.preventDefault();
      event.stopPropagation();
      this.commitWidth(
        key,
        this.current[key] + direction * (event.shiftKey ? SHIFT_KEY_STEP : KEY_STEP),
      );
    });
    return resizer;
  }

  private drag(resizer: HTMLElement, key: SortKey, press: PointerEvent): void {
    if (press.button !== 0) return;
    press.preventDefault();
    press.stopPropagation();
    const startWidth = this.current[key];
    const dragging = new AbortController();
    const { signal } = dragging;
    const move = ({ clientX }: PointerEvent) =>
      this.setWidths({ [key]: startWidth + clientX - press.clientX });
    const end = () => {
      dragging.abort();
      resizer.classList.remove("dragging");
      this.callbacks.onWidths(this.getWidths());
    };
    resizer.setPointerCapture(press.pointerId);
    resizer.classList.add("dragging");
    resizer.addEventListener("pointermove", move, { signal });
    resizer.addEventListener("pointerup", end, { signal });
    resizer.addEventListener("lostpointercapture", end, { signal });
  }

  private commitWidth(key: SortKey, width: number): void {
    this.setWidths({ [key]: width });
    this.callbacks.onWidths(this.getWidths());
  }
}
