// The disk-usage view: keeps toolbar, tree, treemap and legend on one folder and one selection.
import { api } from "../backend/api";
import type { DirChild } from "../backend/types";
import { byId } from "../common/dom";
import { formatPercent, formatSize } from "../common/format";
import { parentPath } from "../common/paths";
import { toastFailure } from "../common/toast";
import { errorText } from "../common/values";
import { plural, translate } from "../i18n/i18n";
import { FolderMap, type Entry, type FolderTarget } from "./folder-map";
import { FolderTree } from "./folder-tree";
import { extLabel, Legend } from "./legend";
import { LocationBar } from "./location-bar";
import { hideTip, showTip } from "./map-tip";
import { TreemapCanvas } from "./treemap-canvas";
import "./disk-usage-view.css";

const REFRESH_INTERVAL_MS = 5000;

/** What stands in the map's place; empty when there is a map to draw. */
function emptyMessage(map: FolderMap | undefined): string {
  if (!map) return translate("du.noDrives");
  return map.nodes.length > 0 && map.folder.size > 0 ? "" : translate("du.emptyFolder");
}

export class DiskUsageView {
  private readonly canvas = byId<HTMLCanvasElement>("du-canvas");
  private readonly bar = new LocationBar(
    (path) => this.navigate({ path }),
    () => this.up(),
  );
  private readonly tree = new FolderTree({
    onSelect: (entry) => this.select(entry),
    onEnter: (folder) => this.navigate(folder),
    onUp: () => this.up(),
  });
  private readonly treemap = new TreemapCanvas(this.canvas, byId("du-map"), {
    onHover: (node, x, y) => this.hover(node, x, y),
    onSelect: (node) => this.selectFromMap(node),
    onZoom: (node) => this.zoom(node),
  });
  private readonly legend = new Legend((ext) =>
    this.setHighlight(ext === this.highlightExt ? undefined : ext),
  );

  private cur: FolderMap | undefined;
  private selected: Entry | undefined;
  private highlightExt: string | undefined;

  /** The number of the newest navigation; the answers to older ones are dropped. */
  private navSeq = 0;
  private navigation: Promise<void> = Promise.resolve();
  /** What is shown is out of date: nothing was loaded yet, or the index changed while hidden. */
  private dirty = true;
  private refreshPending = false;
  private lastRefresh = -Infinity;

  constructor() {
    this.canvas.addEventListener("keydown", (event) => {
      const { key } = event;
      const { cur, selected } = this;
      if (key === "Backspace") this.up();
      else if (key === "Enter" && cur && selected) this.zoom(cur.positionOf(selected));
      else if (key === "Escape" && this.highlightExt !== undefined) this.setHighlight(undefined);
      else return;
      event.preventDefault();
    });
  }

  show(): void {
    if (!this.dirty) return;
    this.dirty = false;
    void this.refresh();
  }

  focus(): void {
    this.canvas.focus({ preventScroll: true });
  }

  /** The first change after a quiet spell refreshes at once, a stream of them now and then. */
  indexChanged(shown: boolean): void {
    if (!shown) this.dirty = true;
    if (!shown || this.refreshPending) return;
    this.refreshPending = true;
    const refresh = () => {
      this.refreshPending = false;
      this.lastRefresh = performance.now();
      void this.refresh();
    };
    setTimeout(refresh, Math.max(0, this.lastRefresh + REFRESH_INTERVAL_MS - performance.now()));
  }

  up(): void {
    const path = this.cur && parentPath(this.cur.folder.path);
    if (path) void this.navigate({ path });
  }

  /** Loads the roots and the current folder again, or the first root when that has none. */
  private async refresh(): Promise<void> {
    let roots: DirChild[];
    try {
      roots = (await api.dirChildren({})).children;
    } catch (failure) {
      return this.showMessage(translate("du.listFailed", { e: errorText(failure) }));
    }
    this.bar.setRoots(roots);
    // A refresh must not undo a step that the user has just taken, or takes while it waits.
    for (let awaited; awaited !== this.navigation;) await (awaited = this.navigation);
    const path = this.cur?.folder.path;
    if (path && this.bar.rootOf(path)) return this.navigate({ path }, true);
    if (roots[0]) return this.navigate({ path: roots[0].name });
    this.showFolder(undefined, false);
  }

  /** With `keep`, the selection and the highlight stay. */
  private navigate(target: FolderTarget, keep = false): Promise<void> {
    const seq = ++this.navSeq;
    this.navigation = FolderMap.load(target).then(
      (map) => {
        if (seq === this.navSeq) this.showFolder(map, keep);
      },
      (failure) => {
        if (seq === this.navSeq) toastFailure(failure);
      },
    );
    return this.navigation;
  }

  private showFolder(map: FolderMap | undefined, keep: boolean): void {
    const previous = keep ? this.selected : undefined;
    this.cur = map;
    this.selected = undefined;
    this.bar.setFolder(map?.listing);
    this.showMessage(emptyMessage(map));
    hideTip();
    this.treemap.setData(map?.nodes ?? []);
    this.legend.renderLegend(map?.stats ?? []);
    this.tree.setFolder(map);
    if (!keep) this.tree.scrollToTop();
    this.setHighlight(keep ? this.highlightExt : undefined);
    if (previous && previous.id >= 0) this.selectAgain(previous);
  }

  private selectAgain({ path, isDir }: Entry): void {
    const entry = this.cur?.nodes.find((node) => node.path === path) ?? this.tree.find(path);
    if (entry?.isDir === isDir) this.select(entry);
  }

  private showMessage(text: string): void {
    const message = byId("du-empty");
    message.textContent = text;
    message.hidden = !text;
  }

  private select(entry: Entry): void {
    if (!this.cur) return;
    this.selected = entry;
    this.treemap.setSelected(this.cur.positionOf(entry));
    this.tree.setSelected(entry);
    this.legend.setCurrent(this.cur.legendExtOf(entry));
    this.describeSelection();
  }

  private selectFromMap(node: number): void {
    if (!this.cur) return;
    this.select(this.cur.nodes[node]!);
    void this.tree.revealSelected([this.cur.folder, ...this.cur.lineage(node).slice(0, -1)]);
  }

  /** Goes one level down, into the folder that holds the node. */
  private zoom(node: number): void {
    const top = this.cur?.lineage(node)[0];
    if (top?.isDir) void this.navigate(top);
  }

  private hover(node: number, x: number, y: number): void {
    const entry = this.cur?.nodes[node];
    if (this.cur && entry) showTip(entry, this.cur.folder.size, x, y);
    else hideTip();
  }

  private setHighlight(ext: string | undefined): void {
    this.highlightExt = ext;
    this.legend.setPressed(ext);
    this.treemap.setHighlight(
      ext === undefined ? undefined : (node) => this.cur?.legendExtOf(node) === ext,
    );
    this.describeSelection();
  }

  private describeSelection(): void {
    byId("du-sel").textContent = this.cur ? this.selectionLine(this.cur) : "";
  }

  private selectionLine({ folder, stats }: FolderMap): string {
    if (this.selected) {
      const { path, size } = this.selected;
      return translate("du.selInfo", {
        path,
        size: formatSize(size),
        pct: formatPercent(size, folder.size),
      });
    }
    if (this.highlightExt === undefined) return translate("du.hint");
    const stat = stats.find(({ ext }) => ext === this.highlightExt);
    if (!stat) return "";
    return translate("du.extInfo", {
      ext: extLabel(stat.ext),
      size: formatSize(stat.size),
      files: plural("n.files", stat.count),
    });
  }
}
