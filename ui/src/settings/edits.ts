// The rules of editing settings that need no document: merging, parsing and checking.
import type { Settings, SmbShare } from "../backend/types";
import { isSharePath } from "../common/paths";
import type { TextKey } from "../i18n/i18n";

export const MAX_RESCAN_MINUTES = 10_080;
export const MAX_FILE_MB = 4096;

/** By field: "grp-" or "smb-" and a position, "ct-ext" or "ct-max". */
export type FieldErrors = Map<string, TextKey>;

export function sameJson(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** `fresh`, with every top-level key in which `edited` differs from `base` taken from `edited`. */
export function mergeEdits<Record extends object>(
  base: Record,
  edited: Record,
  fresh: Record,
): Record {
  const changes = Object.entries(edited).filter(
    ([key, value]) => !sameJson(value, base[key as keyof Record]),
  );
  return structuredClone({ ...fresh, ...Object.fromEntries(changes) });
}

export function parseExtensions(text: string): string[] {
  const pieces = text
    .toLowerCase()
    .split(/[\s,;]+/)
    .map((piece) => piece.replace(/^\*?\./, ""));
  return [...new Set(pieces.filter((piece) => /^[a-z0-9_-]{1,16}$/.test(piece)))];
}

function isCount(value: number, max: number): boolean {
  return Number.isInteger(value) && value >= 1 && value <= max;
}

function repeatsEarlier(texts: string[], position: number): boolean {
  return (
    texts.findIndex((text) => text.toLowerCase() === texts[position]!.toLowerCase()) < position
  );
}

function shareError(shares: SmbShare[], position: number): TextKey | undefined {
  const { path, rescan_minutes } = shares[position]!;
  if (!isSharePath(path)) return "set.smbForm";
  const paths = shares.map((share) => share.path);
  if (repeatsEarlier(paths, position)) return "val.smbDup";
  return isCount(rescan_minutes, MAX_RESCAN_MINUTES) ? undefined : "val.rescan";
}

export function validate({ scope_groups, smb, content }: Settings): FieldErrors {
  const errors: FieldErrors = new Map();
  const names = scope_groups.map((group) => group.name);
  names.forEach((name, i) => {
    if (!name) errors.set(`grp-${i}`, "val.groupName");
    else if (repeatsEarlier(names, i)) errors.set(`grp-${i}`, "val.groupDup");
  });
  for (const i of smb.keys()) {
    const error = shareError(smb, i);
    if (error) errors.set(`smb-${i}`, error);
  }
  if (!isCount(content.max_file_mb, MAX_FILE_MB)) errors.set("ct-max", "val.maxMb");
  if (content.enabled && content.extensions.length === 0) errors.set("ct-ext", "val.ext");
  return errors;
}

/** Removes a group or share; the errors of those after it move up with them. */
export function removeCard(
  list: unknown[],
  position: number,
  errors: FieldErrors,
  prefix: string,
): void {
  for (let i = position; i < list.length; i++) {
    const next = errors.get(`${prefix}-${i + 1}`);
    if (next) errors.set(`${prefix}-${i}`, next);
    else errors.delete(`${prefix}-${i}`);
  }
  list.splice(position, 1);
}
