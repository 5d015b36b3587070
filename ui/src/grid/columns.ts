// The columns of the results grid and the rules for their widths.
import type { SortKey } from "../backend/types";
import { clamp } from "../common/values";

export interface Column {
  key: SortKey;
  defaultWidth: number;
  minWidth: number;
  cellClass: string;
}

export type ColumnWidths = Record<SortKey, number>;

export const MAX_COLUMN_WIDTH = 2000;

export const COLUMNS: readonly Column[] = [
  { key: "name", defaultWidth: 280, minWidth: 80, cellClass: "name" },
  { key: "path", defaultWidth: 420, minWidth: 80, cellClass: "muted" },
  { key: "type", defaultWidth: 90, minWidth: 44, cellClass: "muted" },
  { key: "size", defaultWidth: 90, minWidth: 50, cellClass: "num" },
  { key: "modified", defaultWidth: 140, minWidth: 70, cellClass: "muted" },
  { key: "created", defaultWidth: 140, minWidth: 70, cellClass: "muted" },
];

/** The width of a row's cell, which the header's template gives its column. */
export function cellWidth(key: SortKey): string {
  return `width: var(--w-${key})`;
}

/** The style variables behind `cellWidth`, and the header's template and the table's width. */
export function columnVariables(widths: ColumnWidths): Record<string, string> {
  const variables: Record<string, string> = {};
  for (const { key } of COLUMNS) variables[`--w-${key}`] = `${widths[key]}px`;
  variables["--cols"] = COLUMNS.map(({ key }) => `${widths[key]}px`).join(" ");
  variables["--total-w"] = `${COLUMNS.reduce((sum, { key }) => sum + widths[key], 0)}px`;
  return variables;
}

export function defaultWidths(): ColumnWidths {
  return Object.fromEntries(
    COLUMNS.map((column) => [column.key, column.defaultWidth]),
  ) as ColumnWidths;
}

/** Takes every usable width of `wanted`, rounded and within its column's limits. */
export function withWidths(widths: ColumnWidths, wanted: Record<string, unknown>): ColumnWidths {
  const result = { ...widths };
  for (const { key, minWidth } of COLUMNS) {
    const width = wanted[key];
    if (typeof width === "number" && Number.isFinite(width)) {
      result[key] = clamp(Math.round(width), minWidth, MAX_COLUMN_WIDTH);
    }
  }
  return result;
}
