// Sizes, counts, dates and percentages as the page writes them. The grid calls these for every
// row that scrolls into view, so the locale formatters are built once.
import { numberLocale } from "../i18n/i18n";

const SIZE_UNITS = ["B", "KB", "MB", "GB", "TB", "PB"];
const SMALLEST_SHOWN_SHARE = 0.001;

const NUMBER_FORMATS = {
  whole: { maximumFractionDigits: 0 },
  oneDecimal: { minimumFractionDigits: 1, maximumFractionDigits: 1 },
  wholePercent: { style: "percent", maximumFractionDigits: 0 },
  oneDecimalPercent: { style: "percent", minimumFractionDigits: 1, maximumFractionDigits: 1 },
  count: {},
} satisfies Record<string, Intl.NumberFormatOptions>;

const numberFormatters = new Map<string, Intl.NumberFormat>();
let dateFormatter: Intl.DateTimeFormat | undefined;

function formatNumber(format: keyof typeof NUMBER_FORMATS, value: number): string {
  const locale = numberLocale();
  let formatter = numberFormatters.get(locale + format);
  if (!formatter) {
    formatter = new Intl.NumberFormat(locale, NUMBER_FORMATS[format]);
    numberFormatters.set(locale + format, formatter);
  }
  return formatter.format(value);
}

export function formatCount(count: number): string {
  return formatNumber("count", count);
}

export function formatSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  if (bytes < 1024) return `${formatNumber("whole", bytes)} B`;
  let value = bytes;
  let unit = 0;
  // From 1023.5 on the whole format would round up to "1,024", which is one of the next unit.
  while (value >= 1023.5 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${formatNumber(value < 10 ? "oneDecimal" : "whole", value)} ${SIZE_UNITS[unit]}`;
}

/**
 * The dates lately formatted, by their second, which is the finest step of any time zone's offset:
 * formatting one takes a while, and files made together share them.
 */
const datesBySecond = new Map<number, string>();
const REMEMBERED_DATES = 4096;
const SECOND_MS = 1000;

/** Year first and 24 hours in both languages; empty for 0, which stands for a missing time. */
export function formatDate(unixMs: number | undefined): string {
  if (!unixMs || !Number.isFinite(unixMs)) return "";
  const second = Math.floor(unixMs / SECOND_MS);
  let text = datesBySecond.get(second);
  if (text !== undefined) return text;
  dateFormatter ??= new Intl.DateTimeFormat("lt-LT", { dateStyle: "short", timeStyle: "short" });
  try {
    text = dateFormatter.format(unixMs);
  } catch {
    text = "";
  }
  if (datesBySecond.size >= REMEMBERED_DATES) datesBySecond.clear();
  datesBySecond.set(second, text);
  return text;
}

export function formatPercent(part: number, total: number): string {
  if (total <= 0) return formatNumber("wholePercent", 0);
  const share = part / total;
  if (share > 0 && share < SMALLEST_SHOWN_SHARE) {
    return `<${formatNumber("oneDecimalPercent", SMALLEST_SHOWN_SHARE)}`;
  }
  return formatNumber(share < 0.1 ? "oneDecimalPercent" : "wholePercent", share);
}
