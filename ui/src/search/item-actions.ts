// What can be done with the selected results.
import { api } from "../backend/api";
import type { ResultRow } from "../backend/types";
import { copyText } from "../common/dom";
import { formatCount } from "../common/format";
import { toastError, toastFailure, toastOk } from "../common/toast";
import { translate } from "../i18n/i18n";

/** The most rows that each action takes, from the top of the selection. */
const ROW_LIMITS = {
  open: 500,
  reveal: 100,
  "copy-path": 100_000,
  "copy-name": 100_000,
  props: 15,
};
const MOST_OPENED_UNASKED = 15;

export type ItemAction = keyof typeof ROW_LIMITS;

export interface RowSelection {
  selectedCount(): number;
  selectedRows(limit: number): Promise<ResultRow[]>;
}

function toastCopied(what: "path" | "name", taken: number, selected: number): void {
  const copied =
    taken === 1 ? translate(`copy.${what}`) : translate(`copy.${what}s`, { n: formatCount(taken) });
  const cut = translate("copy.firstOf", { k: formatCount(taken), n: formatCount(selected) });
  toastOk(taken < selected ? copied + cut : copied);
}

async function perform(action: ItemAction, rows: ResultRow[], selected: number): Promise<unknown> {
  const ids = rows.map((row) => row.id);
  switch (action) {
    case "open":
      return api.openItem(ids);
    case "reveal":
      return api.revealItem(ids);
    case "props":
      return api.properties(ids);
    case "copy-path":
      await api.copyPaths(ids);
      return toastCopied("path", rows.length, selected);
    case "copy-name": {
      const copied = await copyText(rows.map((row) => row.name).join("\r\n"));
      return copied
        ? toastCopied("name", rows.length, selected)
        : toastError(translate("copy.failed"));
    }
  }
}

export async function runItemAction(action: ItemAction, selection: RowSelection): Promise<void> {
  const count = selection.selectedCount();
  if (count === 0) return;
  const asks = action === "open" && count > MOST_OPENED_UNASKED;
  if (asks && !confirm(translate("open.confirm", { n: formatCount(count) }))) return;
  try {
    await perform(action, await selection.selectedRows(ROW_LIMITS[action]), count);
  } catch (failure) {
    toastFailure(failure);
  }
}
