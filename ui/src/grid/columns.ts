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
