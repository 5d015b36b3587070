// Text extraction beside pdftotext, on the PDF manuals of Debian's documentation packages: how many
// of its words we find, and in how much of its time. Both run as programs, one file at a time.

import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import { basename, join } from "node:path";
import { gunzipSync } from "node:zlib";
import { binFolder, devVariable } from "../tests/support/build";
import { heading, report, reportAtLeast, reportAtMost } from "./measure";

/** Between them: pdfTeX, XeTeX, Ghostscript and FOP. */
const PACKAGES = [
  ...["asymptote-doc", "bash-doc", "bzip2-doc", "debian-faq", "debian-policy"],
  ...["debian-reference-en", "developers-reference", "gnuplot-doc", "libtasn1-doc"],
  ...["maint-guide", "r-doc-pdf", "shared-mime-info", "valgrind", "zsh-doc"],
];

/** Smaller files are the figures and examples that lie beside the manuals. */
const MIN_MANUAL_WORDS = 1000;

/** The PDF files of the packages, which are unpacked at the first use and never installed. */
function pdfFiles(): string[] {
  const folder = join(devVariable("DUVORO_BENCH_DATA"), "manuals");
  if (!fs.existsSync(folder)) {
    const scratch = fs.mkdtempSync(`${folder}-`);
    const run = (program: string, ...args: string[]) =>
      execFileSync(program, args, { cwd: scratch, encoding: "utf8", stdio: "pipe" });
    run("apt-get", "download", ...PACKAGES);
    for (const archive of fs.readdirSync(scratch)) run("dpkg-deb", "-x", archive, "unpacked");
    fs.mkdirSync(join(scratch, "manuals"));
    const found = run("find", "unpacked", "-type", "f", "-regex", ".*[.]pdf\\([.]gz\\)?");
    for (const path of found.trim().split("\n")) {
      const bytes = fs.readFileSync(join(scratch, path));
      const target = join(scratch, "manuals", basename(path, ".gz"));
      fs.writeFileSync(target, path.endsWith(".gz") ? gunzipSync(bytes) : bytes);
    }
    fs.renameSync(join(scratch, "manuals"), folder);
    fs.rmSync(scratch, { recursive: true });
  }
  return fs.readdirSync(folder).map((name) => join(folder, name));
}

interface Reading {
  ms: number;
  /** How often each word occurs. */
  words: Map<string, number>;
}

function read(program: string, ...args: string[]): Reading {
  const start = performance.now();
  const output = execFileSync(program, args, { maxBuffer: Infinity, stdio: "pipe" });
  const ms = performance.now() - start;
  const text = output.toString().normalize("NFKC").toLowerCase();
  const words = new Map<string, number>();
  for (const word of text.match(/[\p{L}\p{N}]+/gu) ?? []) {
    words.set(word, (words.get(word) ?? 0) + 1);
  }
  return { ms, words };
}

function compare(path: string) {
  const theirs = read("pdftotext", "-q", path, "-");
  const ours = read(join(binFolder, "duvoro-extract"), path);
  const missing = [...theirs.words.keys()].filter((word) => !ours.words.has(word));
  let words = 0;
  let foundWords = 0;
  for (const [word, count] of theirs.words) {
    words += count;
    foundWords += Math.min(count, ours.words.get(word) ?? 0);
  }
  const distinct = theirs.words.size;
  const figures = { words, foundWords, distinct, foundDistinct: distinct - missing.length };
  return { name: basename(path), missing, ...figures, ourMs: ours.ms, theirMs: theirs.ms };
}

const manuals = pdfFiles()
  .map(compare)
  .filter((manual) => manual.words >= MIN_MANUAL_WORDS);
type Manual = (typeof manuals)[number];
const total = (figure: Exclude<keyof Manual, "name" | "missing">) =>
  manuals.reduce((sum, manual) => sum + manual[figure], 0);

heading("Different words of pdftotext that we find, and some that we miss");
for (const { name, foundDistinct, distinct, missing } of manuals) {
  const examples = missing.filter((_, index) => index % Math.ceil(missing.length / 4) === 0);
  report(name, (100 * foundDistinct) / distinct, `%  ${examples.join(" ").slice(0, 60)}`);
}

heading(`All ${manuals.length} manuals, ${total("words")} words`);
reportAtLeast("words found", (100 * total("foundWords")) / total("words"), 95, "%");
reportAtLeast("different words found", (100 * total("foundDistinct")) / total("distinct"), 95, "%");
report("pdftotext", total("theirMs"), "ms");
report("duvoro-extract", total("ourMs"), "ms");
reportAtMost("time, as a share of pdftotext's", total("ourMs") / total("theirMs"), 1 / 3, "");

heading("Where the time goes: the slowest manuals, each beside pdftotext's time");
for (const { name, ourMs, theirMs } of [...manuals].sort((a, b) => b.ourMs - a.ourMs).slice(0, 3)) {
  report(name, ourMs, `ms, pdftotext ${theirMs.toFixed(0)} ms`);
}
