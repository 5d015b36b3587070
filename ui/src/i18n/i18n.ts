// The interface language and the look-up of its texts.
import { TEXTS_EN, type PluralKey, type TextKey } from "./en";
import { TEXTS_LT } from "./lt";

export type { TextKey };
export type Language = "lt" | "en";
type Values = Record<string, string | number>;

const TEXTS: Record<Language, Record<string, string>> = { lt: TEXTS_LT, en: TEXTS_EN };
const STORAGE_KEY = "ruze.lang";
const TRANSLATED_ATTRIBUTES = ["title", "aria-label", "placeholder", "alt"];

let language = storedLanguage();
let pluralFormats: { rules: Intl.PluralRules; count: Intl.NumberFormat } | undefined;

function storedLanguage(): Language {
  try {
    return localStorage.getItem(STORAGE_KEY) === "en" ? "en" : "lt";
  } catch {
    return "lt";
  }
}

export function currentLanguage(): Language {
  return language;
}

export function numberLocale(): string {
  return language === "lt" ? "lt-LT" : "en-GB";
}

/** Texts already on the page stay as they are: the caller reloads it. */
export function setLanguage(code: Language): void {
  language = code;
  pluralFormats = undefined;
  try {
    localStorage.setItem(STORAGE_KEY, code);
  } catch {
    // Without storage the page comes back in the default language.
  }
}

/** A placeholder without a value stays as it is, braces included. */
function fillPlaceholders(text: string, values?: Values): string {
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (placeholder, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : placeholder,
  );
}

export function translate(key: TextKey, values?: Values): string {
  return fillPlaceholders(TEXTS[language][key] ?? TEXTS.en[key] ?? key, values);
}

export function plural(key: PluralKey, count: number, values?: Values): string {
  pluralFormats ??= {
    rules: new Intl.PluralRules(language),
    count: new Intl.NumberFormat(numberLocale()),
  };
  const texts = TEXTS[language];
  const text =
    texts[`${key}.${pluralFormats.rules.select(count)}`] ??
    texts[`${key}.other`] ??
    TEXTS.en[`${key}.other`] ??
    key;
  return fillPlaceholders(text, { n: pluralFormats.count.format(count), ...values });
}

/** Translates the markup: `data-i18n` names an element's text, `data-i18n-X` its attribute X. */
export function applyI18n(root: ParentNode = document): void {
  document.documentElement.lang = language;
  for (const element of root.querySelectorAll("[data-i18n]")) {
    element.textContent = translate(element.getAttribute("data-i18n") as TextKey);
  }
  for (const attribute of TRANSLATED_ATTRIBUTES) {
    const marker = `data-i18n-${attribute}`;
    for (const element of root.querySelectorAll(`[${marker}]`)) {
      element.setAttribute(attribute, translate(element.getAttribute(marker) as TextKey));
    }
  }
}
