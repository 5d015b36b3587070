// The search view: owns the query, searches as the user types and shows the outcome in the grid.
import { api } from "../backend/api";
import type {
  DuvoroArgs,
  DuvoroReply,
  KindFilter,
  ResultRow,
  Settings,
  SortKey,
} from "../backend/types";
import { debounce } from "../common/debounce";
import { afterNextPaint, byId, setAttribute } from "../common/dom";
import { formatCount } from "../common/format";
import { joinPath } from "../common/paths";
import { errorText } from "../common/values";
import type { ColumnWidths } from "../grid/columns";
import { ResultsGrid } from "../grid/results-grid";
import { translate } from "../i18n/i18n";
import type { StatusBar } from "../status/status-bar";
import { Autocomplete } from "./autocomplete";
import { ContextMenu } from "./context-menu";
import { highlightTerms, mentionsPath } from "./highlight-terms";
import { runItemAction, type ItemAction } from "./item-actions";
import { ScopeList } from "./scope-list";
import "./duvoro-view.css";

const TYPING_DELAY_MS = 30;
const REFRESH_DELAY_MS = 150;
const TOGGLES = ["t-case", "t-word", "t-path", "t-regex"] as const;

function isPressed(toggle: (typeof TOGGLES)[number]): boolean {
  return byId(toggle).getAttribute("aria-pressed") === "true";
}

export class DuvoroView {
  private readonly input = byId<HTMLInputElement>("q");
  private readonly errorLine = byId("q-error");
  private readonly menu = new ContextMenu((action) => this.action(action));
  private readonly suggestions = new Autocomplete(this.input, api.suggest, () => this.runNow());
  private readonly scopes: ScopeList;
  private readonly grid: ResultsGrid;

  private sort: SortKey = "name";
  private descending = false;
  private filter: KindFilter = "all";
  /** The number of the newest request; the answers to older ones are dropped. */
  private seq = 0;
  private inFlight = 0;
  private gen = 0;
  private total = 0;
  private visible = true;
  /** The index changed while the view was hidden. */
  private dirty = false;
  /** The user changed the search and its result is not shown yet. */
  private searchChanged = false;

  /**
   * The suggestions are asked for once the result's rows are painted: asked beside the search,
   * they would compete with it and its rows for the back end and the page.
   */
  private readonly debounced = debounce(async () => {
    if (await this.run(false)) {
      await this.grid.drawn();
      await afterNextPaint();
    }
    void this.suggestions.update();
  }, TYPING_DELAY_MS);
  private readonly refreshSoon = debounce(() => this.run(true), REFRESH_DELAY_MS);

  constructor(
    private readonly statusBar: StatusBar,
    settings: () => Settings | undefined,
    saveWidths: (widths: ColumnWidths) => void,
  ) {
    this.scopes = new ScopeList(settings, () => this.run(false));
    this.grid = new ResultsGrid(byId("results"), {
      fetchRows: api.getRows,
      onSort: (key, descending) => this.applySort(key, descending),
      onWidths: saveWidths,
      onOpen: () => this.action("open"),
      onReveal: () => this.action("reveal"),
      onCopy: () => this.action("copy-path"),
      onContextMenu: (x, y) => {
        if (this.grid.selectedCount() > 0) this.menu.open(x, y, this.grid.root);
      },
      onEscape: () => this.focusInput(false),
      onActiveRow: (row, selected) => this.showDetail(row, selected),
      onExpired: this.refreshSoon,
    });
    this.wireSearchBar();
  }

  applySettings(settings: Settings): void {
    this.grid.setWidths(settings.columns);
    this.scopes.fillScopes(settings);
  }

  setVisible(visible: boolean): void {
    this.visible = visible;
    if (!visible || !this.dirty) return;
    this.dirty = false;
    void this.run(true);
  }

  indexChanged(): void {
    if (this.visible) this.refreshSoon();
    else this.dirty = true;
  }

  focusInput(selectAll: boolean): void {
    this.input.focus();
    if (selectAll) this.input.select();
  }

  /**
   * With `keep` the grid keeps its selection and scroll position. True when the grid was given
   * the result.
   */
  async run(keep: boolean): Promise<boolean> {
    const seq = ++this.seq;
    const args = this.args();
    if (!keep) this.searchChanged = true;
    this.inFlight++;
    const reply = await api.duvoro(args).catch((failure): DuvoroReply => ({
      gen: 0,
      total: 0,
      elapsedMs: 0,
      error: errorText(failure),
    }));
    this.inFlight--;
    if (seq !== this.seq || reply.error === "cancelled") return false;
    this.showError(reply.error ?? "");
    if (reply.error) return false;
    this.showResult(args, reply);
    return true;
  }

  private runNow(): void {
    this.debounced.cancel();
    void this.run(false);
  }

  private args(): DuvoroArgs {
    return {
      query: this.input.value.trim(),
      scope: this.scopes.scope,
      sort: this.sort,
      descending: this.descending,
      matchCase: isPressed("t-case"),
      wholeWord: isPressed("t-word"),
      matchPath: isPressed("t-path"),
      regex: isPressed("t-regex"),
      filter: this.filter,
    };
  }

  private showResult(args: DuvoroArgs, { gen, total, elapsedMs }: DuvoroReply): void {
    this.gen = gen;
    this.total = total;
    const terms = highlightTerms(args.query, args.regex);
    const pathTerms = args.matchPath || mentionsPath(args.query) ? terms : [];
    this.grid.setTerms(terms, pathTerms, args.matchCase);
    this.grid.setEmptyText(translate(args.query ? "results.none" : "results.noIndex"));
    // A refresh that overtook a new search must not carry the old selection into other rows.
    this.grid.setResult(gen, total, !this.searchChanged);
    this.searchChanged = false;
    // With the rows, in their frame rather than one of its own.
    void this.grid.drawn().then(() => this.statusBar.setResult(total, elapsedMs));
  }

  private showError(text: string): void {
    this.errorLine.textContent = text;
    setAttribute(this.input, "aria-invalid", text ? "true" : null);
  }

  /** Re-sorts the shown result, unless it is empty or about to be replaced. */
  private async applySort(sort: SortKey, descending: boolean): Promise<void> {
    this.sort = sort;
    this.descending = descending;
    if (this.inFlight > 0 || this.total === 0) return this.runNow();
    const seq = ++this.seq;
    this.searchChanged = true;
    const sorted = await api.sortResults(this.gen, sort, descending).catch(() => null);
    if (seq !== this.seq) return;
    if (!sorted) {
      await this.run(false);
      return;
    }
    this.gen = sorted.gen;
    this.searchChanged = false;
    this.grid.setSortedResult(sorted.gen);
  }

  private showDetail(row: ResultRow | undefined, selected: number): void {
    const parts = row ? [joinPath(row.path, row.name), row.snippet] : [];
    this.statusBar.setDetail(
      selected > 1
        ? translate("sel.count", { n: formatCount(selected) })
        : parts.filter(Boolean).join(" — "),
    );
  }

  private action(action: ItemAction): void {
    void runItemAction(action, this.grid);
  }

  private wireSearchBar(): void {
    // The wait is counted from the key that changed the text, which the page learns of late; a
    // change by no key (a paste by the mouse, say) counts from its own moment.
    let keyAt: number | undefined;
    this.input.addEventListener("keydown", (event) => (keyAt = event.timeStamp));
    this.input.addEventListener("keyup", () => (keyAt = undefined));
    this.input.addEventListener("input", () => {
      this.debounced.since(keyAt ?? performance.now());
      keyAt = undefined;
    });
    this.input.addEventListener("focus", () => {
      if (!this.input.value) void this.suggestions.update();
    });
    this.input.addEventListener("keydown", (event) => {
      if (event.isComposing) return;
      if (this.suggestions.handleKey(event) || this.handleKey(event.key)) event.preventDefault();
    });
    for (const toggle of TOGGLES) {
      byId(toggle).addEventListener("click", () => {
        byId(toggle).setAttribute("aria-pressed", String(!isPressed(toggle)));
        if (toggle === "t-regex") this.suggestions.close();
        void this.run(false);
      });
    }
    byId("filter").addEventListener("change", (event) => {
      this.filter = (event.target as HTMLInputElement).value as KindFilter;
      void this.run(false);
    });
  }

  /** True when the query box used the key. */
  private handleKey(key: string): boolean {
    if (key === "ArrowDown" && this.grid.hasRows) {
      this.grid.focus(true);
    } else if (key === "Enter") {
      this.runNow();
    } else if (key === "Escape" && this.input.value) {
      this.input.value = "";
      this.runNow();
    } else {
      return false;
    }
    this.suggestions.close();
    return true;
  }
}
