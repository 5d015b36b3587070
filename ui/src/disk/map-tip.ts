// The tooltip that follows the pointer over the treemap.
import { byId, el } from "../common/dom";
import { formatPercent, formatSize } from "../common/format";
import { translate } from "../i18n/i18n";
import type { Entry } from "./folder-map";

const OFFSET = { x: 14, y: 16 };
const FLIPPED_OFFSET = 10;
const EDGE_MARGIN = 4;

/** Where the tip starts on one axis: after the pointer, or before it when there is no room. */
function tipStart(pointer: number, offset: number, size: number, areaSize: number): number {
  const fits = pointer + offset + size <= areaSize - EDGE_MARGIN;
  return fits ? pointer + offset : Math.max(EDGE_MARGIN, pointer - FLIPPED_OFFSET - size);
}

export function hideTip(): void {
  byId("du-tip").hidden = true;
}

export function showTip(entry: Entry, folderSize: number, clientX: number, clientY: number): void {
  const tip = byId("du-tip");
  const figures = [formatSize(entry.size), formatPercent(entry.size, folderSize)];
  if (entry.isDir) figures.push(translate("du.tipFolder"));
  const steps = entry.path.split(/(?<=\\)/).flatMap((step) => [step, el("wbr")]);
  tip.replaceChildren(el("b", {}, ...steps), el("span", { text: figures.join(" · ") }));
  tip.hidden = false;
  const area = byId("du-map").getBoundingClientRect();
  tip.style.left = `${tipStart(clientX - area.left, OFFSET.x, tip.offsetWidth, area.width)}px`;
  tip.style.top = `${tipStart(clientY - area.top, OFFSET.y, tip.offsetHeight, area.height)}px`;
}
