// The sections about the running program: its rights, and what it is.
import { api } from "../backend/api";
import { copyText, el, icon } from "../common/dom";
import { restartElevated } from "../common/host-dialogs";
import { notice, showToast, toastOk } from "../common/toast";
import { translate } from "../i18n/i18n";
import { button, row, section } from "./fields";

const PRODUCT_PAGE_URL = "https://varnotek.example/krv-duvoro/";
const ADDRESS_TOAST_MS = 6000;

export function adminSection(elevated: boolean): HTMLElement {
  if (elevated) return section("set.admin", null, notice("ok", translate("set.adminYes")));
  return section(
    "set.admin",
    null,
    notice("review", translate("set.adminNo")),
    row(
      button(
        "admin",
        { icon: "shield", label: translate("set.restartAdmin"), title: translate("sb.adminTip") },
        restartElevated,
      ),
    ),
  );
}

/** In the user's browser or, failing that, by handing over the address. */
async function openProductPage(): Promise<void> {
  try {
    await api.openUrl(PRODUCT_PAGE_URL);
  } catch {
    if (await copyText(PRODUCT_PAGE_URL)) toastOk(translate("about.linkCopied"));
    else showToast(PRODUCT_PAGE_URL, ADDRESS_TOAST_MS);
  }
}

function productLink(): HTMLElement {
  const link = el(
    "a",
    {
      href: PRODUCT_PAGE_URL,
      target: "_blank",
      rel: "noopener noreferrer",
      title: translate("about.linkTip"),
      "data-fk": "about-link",
    },
    PRODUCT_PAGE_URL.replace(/^https:\/\/|\/$/g, ""),
    icon("link"),
  );
  link.addEventListener("click", (event) => {
    if (api.isMock) return;
    event.preventDefault();
    void openProductPage();
  });
  return link;
}

/** One element for every render, so that a render does not cut off the image's loading. */
let appIcon: HTMLImageElement | undefined;

export function aboutSection(versionLabel: HTMLElement): HTMLElement {
  appIcon ??= el("img", { src: "./app-icon-64.png", width: 48, height: 48, alt: "" });
  return section(
    "about.title",
    null,
    el(
      "div",
      { class: "about" },
      appIcon,
      el(
        "div",
        {},
        el("p", {}, el("b", { text: "KRV Duvoro" }), versionLabel),
        el("p", { text: translate("about.text") }),
        el("p", {}, productLink()),
        el("small", { text: translate("about.fonts") }),
      ),
    ),
  );
}
