// The file types of the current folder by size, right of the treemap.
import type { ExtStat } from "../backend/types";
import { category, categoryColor } from "../common/categories";
import { byId, el, setAttribute } from "../common/dom";
import { formatPercent, formatSize } from "../common/format";
import { plural, translate } from "../i18n/i18n";
import { OTHER_EXT } from "./folder-map";
import "./legend.css";

export function extLabel(ext: string): string {
  if (ext === OTHER_EXT) return translate("du.other");
  return ext ? `.${ext}` : translate("du.noExt");
}

export class Legend {
  private readonly list = byId("du-legend");
  private buttons: HTMLElement[] = [];

  constructor(private readonly onClick: (ext: string) => void) {}

  renderLegend(stats: ExtStat[]): void {
    const focused = this.buttons.find((button) => button === document.activeElement);
    const total = stats.reduce((sum, stat) => sum + stat.size, 0);
    this.buttons = stats.map((stat) => this.createButton(stat, total));
    this.list.replaceChildren(...this.buttons.map((button) => el("li", {}, button)));
    this.buttonOf(focused?.dataset.ext)?.focus({ preventScroll: true });
  }

  setPressed(ext: string | undefined): void {
    for (const button of this.buttons) {
      setAttribute(button, "aria-pressed", String(button.dataset.ext === ext));
    }
  }

  /** Marks the type of the selected file. */
  setCurrent(ext: string | undefined): void {
    const current = this.buttonOf(ext);
    for (const button of this.buttons) {
      setAttribute(button, "aria-current", button === current ? "true" : null);
    }
    current?.scrollIntoView({ block: "nearest" });
  }

  private buttonOf(ext: string | undefined): HTMLElement | undefined {
    return this.buttons.find((button) => button.dataset.ext === ext);
  }

  private createButton({ ext, size, count }: ExtStat, total: number): HTMLElement {
    const button = el(
      "button",
      { type: "button", "data-ext": ext, "aria-pressed": "false" },
      el("span", { class: "swatch", style: `background: ${categoryColor(category(ext, false))}` }),
      el("span", { class: "legend-ext", text: extLabel(ext) }),
      el("span", { class: "legend-size", text: formatSize(size) }),
      el("span", {
        class: "legend-share",
        text: `${plural("n.files", count)} · ${formatPercent(size, total)}`,
      }),
    );
    button.addEventListener("click", () => this.onClick(ext));
    return button;
  }
}
