// Start-up: builds the views and the status bar and wires them to each other and to the back end.
import { api, initApi } from "../backend/api";
import type { Settings } from "../backend/types";
import { debounce } from "../common/debounce";
import { byId, el } from "../common/dom";
import { toastError } from "../common/toast";
import { errorText } from "../common/values";
import { DiskUsageView } from "../disk/disk-usage-view";
import { CANVAS_FONTS } from "../disk/treemap-labels";
import type { ColumnWidths } from "../grid/columns";
import { applyI18n, translate } from "../i18n/i18n";
import { DuvoroView } from "../search/duvoro-view";
import { SettingsForm } from "../settings/settings-form";
import { StatusBar } from "../status/status-bar";
import { StatusFeed } from "../status/status-feed";
import { startUpdateNotice } from "../status/update-notice";
import { wirePageKeys } from "./page-keys";
import { applyTheme } from "./theme";
import { revealView, wireViewTabs, type View } from "./views";

const SAVE_WIDTHS_DELAY_MS = 600;

/** Background work that fails does not trouble the user. */
function logFailure(message: string): (failure: unknown) => void {
  return (failure) => console.error(message, failure);
}

class Page {
  private view: View = "duvoro";
  /** The settings as last heard from the back end. */
  private settings: Settings | undefined;

  private readonly statusBar = new StatusBar();
  private readonly statusFeed = new StatusFeed(this.statusBar, () => {
    if (this.view === "settings") this.form.refresh();
  });
  private readonly search = new DuvoroView(
    this.statusBar,
    () => this.settings,
    debounce(
      (widths: ColumnWidths) =>
        this.saveWidths(widths).catch(logFailure("Saving column widths failed")),
      SAVE_WIDTHS_DELAY_MS,
    ),
  );
  private readonly disk = new DiskUsageView();
  private readonly form = new SettingsForm({
    elevated: () => this.statusFeed.elevated,
    previewTheme: applyTheme,
    onSaved: (settings) => this.applySettings(settings),
  });

  async start(): Promise<void> {
    this.wireInput();
    this.showVersion().catch(logFailure("get_version failed"));
    startUpdateNotice(byId("update-slot"), translate).catch(logFailure("update listen failed"));
    try {
      const settings = await api.getSettings();
      this.applySettings(settings);
      this.form.load(settings);
    } catch (failure) {
      toastError(translate("err.loadSettings", { e: errorText(failure) }));
    }
    // Listening starts before the first search, or an index that lands in between is never shown.
    this.subscribe().catch(logFailure("event subscription failed"));
    this.search.focusInput(false);
    void this.search.run(false);
    void this.statusFeed.pollStatus();
  }

  private wireInput(): void {
    wireViewTabs((view) => this.showView(view));
    wirePageKeys({
      currentView: () => this.view,
      find: () => {
        this.showView("duvoro");
        this.search.focusInput(true);
      },
      enterView: (view) => {
        this.showView(view);
        if (view === "duvoro") this.search.focusInput(false);
        else if (view === "disk") this.disk.focus();
        else this.form.focus();
      },
      goUp: () => this.disk.up(),
    });
    window.addEventListener("focus", () => {
      const nothingFocused = !document.activeElement || document.activeElement === document.body;
      if (this.view === "duvoro" && nothingFocused) this.search.focusInput(true);
    });
  }

  private async subscribe(): Promise<void> {
    await Promise.all([
      api.listen("index-changed", () => {
        this.search.indexChanged();
        this.disk.indexChanged(this.view === "disk");
      }),
      api.listen("index-status", (payload) => this.statusFeed.onStatusEvent(payload)),
    ]);
  }

  private showView(view: View): void {
    this.view = view;
    revealView(view);
    this.search.setVisible(view === "duvoro");
    if (view === "disk") this.disk.show();
    if (view === "settings") {
      this.form.refresh();
      api
        .getSettings()
        .then((settings) => this.loadForm(settings), logFailure("get_settings failed"));
    }
  }

  private async showVersion(): Promise<void> {
    const version = await api.getVersion();
    byId("app-version").textContent = version;
    this.form.setVersion(version);
  }

  private applySettings(settings: Settings): void {
    this.settings = settings;
    applyTheme(settings.theme);
    this.search.applySettings(settings);
  }

  private loadForm(settings: Settings): void {
    this.settings = settings;
    this.form.load(settings);
  }

  private async saveWidths(columns: ColumnWidths): Promise<void> {
    this.loadForm(await api.saveSettings({ ...(await api.getSettings()), columns }));
  }
}

export async function startPage(): Promise<void> {
  try {
    applyI18n();
    // A canvas does not wait for a font, so the treemap's fonts are loaded ahead.
    for (const font of Object.values(CANVAS_FONTS)) document.fonts.load(font).catch(() => {});
    await initApi();
    byId("mock-badge").hidden = !api.isMock;
    await new Page().start();
  } catch (failure) {
    console.error(failure);
    const text = translate("app.failed", { e: errorText(failure) });
    document.body.prepend(el("p", { class: "start-error", text }));
  }
}
