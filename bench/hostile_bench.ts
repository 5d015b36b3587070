// Small documents that ask for much memory or time, each read by duvoro-extract as a program: its
// peak resident memory and its time, beside the limits that any document must keep. The files are
// made here; each stands for one way in which a few bytes can be made to weigh much.
//
// DUVORO_HOSTILE=NAME,... runs only those, and DUVORO_HOSTILE_RUNS=N reads each N times (3). With
// DUVORO_BUILD=windows the Windows program runs under Wine, whose own memory is then counted in.

import { spawnSync } from "node:child_process";
import * as fs from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateRawSync, deflateSync } from "node:zlib";
import { binFolder, onWindows } from "../tests/support/build";
import { heading, percentile, reportAtMost } from "./measure";

const MIB = 1 << 20;
const MAX_RESIDENT_MB = 320;
// A worker that reads one document indexes nothing else meanwhile.
const MAX_SECONDS = 5;
// Times vary from run to run: each document is read this often, its median and worst time shown.
const RUNS = Number(process.env.DUVORO_HOSTILE_RUNS ?? 3);

const latin1 = (text: string) => Buffer.from(text, "latin1");

/** Deflated twice: a zlib stream of zeros shrinks about a thousand times, its deflation again. */
function bomb(text: string, times = 1): Buffer {
  let data: Buffer = latin1(text);
  for (let i = 0; i < times; ++i) data = deflateSync(data, { level: 9 });
  return data;
}

/** `text` repeated until it is `size` bytes long. */
function repeated(text: string, size: number): string {
  return text.repeat(Math.ceil(size / text.length)).slice(0, size);
}

function stream(entries: string, data: Buffer | string): Buffer {
  const bytes = typeof data === "string" ? latin1(data) : data;
  const head = latin1(`<< /Length ${bytes.length} ${entries} >>\nstream\n`);
  return Buffer.concat([head, bytes, latin1("\nendstream")]);
}

const flate = (times: number) => `/Filter [${" /FlateDecode".repeat(times)} ]`;

/** The objects numbered from 1 on, with a trailer that names object 1 the catalog. */
function pdf(objects: (Buffer | string)[], trailer = "<< /Root 1 0 R >>"): Buffer {
  const parts: Buffer[] = [latin1("%PDF-1.7\n")];
  objects.forEach((object, i) => {
    parts.push(latin1(`${i + 1} 0 obj\n`), typeof object === "string" ? latin1(object) : object);
    parts.push(latin1("\nendobj\n"));
  });
  parts.push(latin1(`trailer\n${trailer}\n%%EOF\n`));
  return Buffer.concat(parts);
}

const CATALOG = "<< /Type /Catalog /Pages 2 0 R >>";
const ONE_PAGE = "<< /Type /Pages /Kids [3 0 R] >>";
const page = (extra = "") => `<< /Type /Page /Contents 4 0 R ${extra} >>`;

/** A page whose content is `content`, object 4, followed by `rest` from object 5 on. */
function onePage(content: Buffer, rest: (Buffer | string)[] = [], extra = ""): Buffer {
  return pdf([CATALOG, ONE_PAGE, page(extra), content, ...rest]);
}

/** `count` pages of their own, objects 3 on, each `page`; then `rest`, from object `count + 3` on. */
function manyPages(count: number, page: string, rest: (Buffer | string)[]): Buffer {
  const kids = Array.from({ length: count }, (_, i) => `${i + 3} 0 R`).join(" ");
  const pages = Array.from({ length: count }, () => page);
  return pdf([CATALOG, `<< /Type /Pages /Kids [${kids}] >>`, ...pages, ...rest]);
}

/** LZW codes of `size` copies of one byte: each code stands for one byte more than the last. */
function lzwRun(byte: number, size: number): Buffer {
  const FIRST_STRING = 258;
  const LAST_STRING = 4095;
  const codes: { code: number; width: number }[] = [];
  // The decoder widens its codes one code early: before the table holds what the width cannot say.
  const width = (strings: number) => Math.min(12, (FIRST_STRING + strings + 1).toString(2).length);
  codes.push({ code: byte, width: width(0) });
  let written = 1;
  for (let strings = 0; written < size; ++strings) {
    const code = Math.min(FIRST_STRING + strings, LAST_STRING);
    codes.push({ code, width: width(strings) });
    written += code - FIRST_STRING + 2;
  }
  const out: number[] = [];
  let buffer = 0;
  let bits = 0;
  for (const { code, width } of codes) {
    buffer = (buffer << width) | code;
    for (bits += width; bits >= 8; bits -= 8) out.push((buffer >> (bits - 8)) & 0xff);
    buffer &= (1 << bits) - 1;
  }
  if (bits > 0) out.push((buffer << (8 - bits)) & 0xff);
  return Buffer.from(out);
}

/** Object streams whose members are parsed: each member is a page of the tree. */
function objectStreams(streams: number, member: string, size: number): Buffer {
  const members = Math.floor(size / member.length);
  const objects: (Buffer | string)[] = [CATALOG, "", page(), stream("", "BT (x) Tj ET")];
  const kids: string[] = [];
  for (let s = 0; s < streams; ++s) {
    const first = 1000 + s * members;
    const offsets: string[] = [];
    for (let i = 0; i < members; ++i) offsets.push(`${first + i} ${i * member.length}`);
    kids.push(`${first} 0 R`, `${first + members - 1} 0 R`);
    const header = offsets.join(" ") + "\n";
    const entries = `/Type /ObjStm /N ${members} /First ${header.length} ${flate(2)}`;
    objects.push(stream(entries, bomb(header + member.repeat(members), 2)));
  }
  objects[1] = `<< /Type /Pages /Kids [3 0 R ${kids.join(" ")}] >>`;
  return pdf(objects);
}

/** A content stream of about `size` bytes of `text`, deflated twice. */
const bigContent = (text: string, size: number) => stream(flate(2), bomb(repeated(text, size), 2));

function zip(members: { name: string; data: Buffer | string }[]): Buffer {
  const locals: Buffer[] = [];
  const central: Buffer[] = [];
  let offset = 0;
  for (const member of members) {
    const data = typeof member.data === "string" ? latin1(member.data) : member.data;
    const packed = deflateRawSync(data, { level: 9 });
    const name = latin1(member.name);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(8, 8);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(name.length, 26);
    const header = Buffer.alloc(46);
    header.writeUInt32LE(0x02014b50, 0);
    header.writeUInt16LE(8, 10);
    header.writeUInt32LE(packed.length, 20);
    header.writeUInt32LE(data.length, 24);
    header.writeUInt16LE(name.length, 28);
    header.writeUInt32LE(offset, 42);
    locals.push(local, name, packed);
    central.push(header, name);
    offset += local.length + name.length + packed.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(members.length, 8);
  end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const WORD_DOCUMENT = "word/document.xml";
const SHEET = "xl/worksheets/sheet1.xml";
const SHARED_STRINGS = "xl/sharedStrings.xml";

/** Each makes its file. */
const DOCUMENTS: Record<string, () => Buffer> = {
  // Object streams that decode to 64 MiB each, all of them kept for their members.
  "pdf object streams kept": () => objectStreams(5, "null ", 64 * MIB),
  // Members that are arrays of long names: few elements, but each far larger than its bytes.
  "pdf members of long names": () =>
    objectStreams(4, `[${"/abcdefghijklmnopqrstuvwxyz0123 ".repeat(500)}]`, 60 * MIB),
  // Members of small arrays: many elements, each several times its bytes.
  "pdf members of small arrays": () => objectStreams(4, "[[0][0][0][0][0][0][0][0]]", 60 * MIB),
  // A file of nothing but empty objects: the table of objects.
  "pdf empty objects": () => {
    const lines: string[] = [];
    for (let i = 1; i <= 4_000_000; ++i) lines.push(`${i} 0 obj endobj`);
    return latin1(lines.join("\n"));
  },
  // Without a Root, every object is parsed to find the catalog.
  "pdf parsed for the catalog": () => {
    const lines: string[] = [];
    for (let i = 1; i <= 1_500_000; ++i) lines.push(`${i} 0 obj [[0][0][0][0][0][0][0]] endobj`);
    return latin1(lines.join("\n"));
  },
  // A form that draws itself, each level with 64 MiB of content.
  "pdf self-drawing form": () => selfDrawingForm(),
  // One content stream named again and again by the parts of a page, and by many pages.
  "pdf content named again": () => {
    const kids = Array.from({ length: 2000 }, () => "3 0 R").join(" ");
    const parts = Array.from({ length: 64 }, () => "5 0 R").join(" ");
    return pdf([
      CATALOG,
      `<< /Type /Pages /Kids [${kids}] >>`,
      `<< /Type /Page /Contents [${parts}] >>`,
      "null",
      bigContent("0 0 m ", 64 * MIB),
    ]);
  },
  // A chain of filters, each stage 64 MiB.
  "pdf chain of filters": () =>
    onePage(stream(`${flate(3)}`, bomb(repeated("0 0 m ", 64 * MIB), 3))),
  // The row predictor over 64 MiB.
  "pdf predictor": () =>
    onePage(
      stream(
        `${flate(2)} /DecodeParms [null << /Predictor 12 /Columns 4 >>]`,
        bomb(repeated("\u0002\u0000\u0000\u0000\u0000", 64 * MIB), 2),
      ),
    ),
  // A string of 64 MiB shown on a page.
  "pdf huge string": () =>
    onePage(stream(flate(2), bomb(`BT (${repeated("a", 64 * MIB - 20)}) Tj ET`, 2))),
  // An array operand of two million numbers.
  "pdf huge operand": () =>
    onePage(stream(flate(2), bomb(`BT [${repeated("0 ", 64 * MIB - 20)}] TJ ET`, 2))),
  // Fonts whose character maps map a range to long texts, all of them cached.
  "pdf fonts with large maps": () => {
    const fonts = 40;
    const destination = `<${"0041".repeat(2000)}>`;
    let ranges = "";
    for (let i = 0; i < 200; ++i)
      ranges += `<${(i * 256).toString(16).padStart(4, "0")}> <${(i * 256 + 255).toString(16).padStart(4, "0")}> ${destination}\n`;
    const cmap = stream(
      flate(2),
      bomb(`begincmap 200 beginbfrange ${ranges} endbfrange endcmap`, 2),
    );
    const names = Array.from({ length: fonts }, (_, i) => `/F${i} ${6 + i} 0 R`).join(" ");
    const show = Array.from({ length: fonts }, (_, i) => `/F${i} 12 Tf <0001> Tj`).join(" ");
    const fontObjects = Array.from(
      { length: fonts },
      () => "<< /Type /Font /Subtype /Type0 /ToUnicode 5 0 R >>",
    );
    return onePage(
      stream("", `BT ${show} ET`),
      [cmap, ...fontObjects],
      `/Resources << /Font << ${names} >> >>`,
    );
  },
  // Tiny forms entered two thousand times a page, on many pages.
  "pdf forms replayed": () => {
    const kids = Array.from({ length: 20000 }, () => "3 0 R").join(" ");
    return pdf([
      CATALOG,
      `<< /Type /Pages /Kids [${kids}] >>`,
      "<< /Type /Page /Contents 4 0 R /Resources << /XObject << /X 5 0 R >> >> >>",
      stream("", "/X Do ".repeat(2000)),
      stream("/Type /XObject /Subtype /Form", "BT (a) Tj ET ".repeat(100)),
    ]);
  },
  // One stream behind a million filters, the content of two thousand pages.
  "pdf million filters on many pages": () => {
    let data = "BT (a) Tj ET";
    for (let i = 0; i < 3; ++i) data = latin1(data).toString("hex");
    return manyPages(2000, "<< /Type /Page /Contents 2003 0 R >>", [
      stream(`/Filter [${"/AHx".repeat(1_000_000)}]`, data),
    ]);
  },
  // Fonts looked up by name in a dictionary of half a million.
  "pdf font dictionary of half a million": () => {
    const fonts = 500_000;
    const names = Array.from({ length: fonts }, (_, i) => `/F${i} 5 0 R`).join(" ");
    const show = Array.from({ length: fonts }, (_, i) => `/F${i} 12 Tf (a) Tj`).join(" ");
    return onePage(
      stream(flate(1), deflateSync(latin1(`BT ${show} ET`), { level: 9 })),
      ["<< /Type /Font /Subtype /Type1 >>"],
      `/Resources << /Font << ${names} >> >>`,
    );
  },
  // A code whose text is thirty thousand spaces, shown on line after line: each line break takes
  // them off again, so the text never fills.
  "pdf code of many spaces": () => {
    const cmap = `begincmap 1 begincodespacerange <00> <FF> endcodespacerange
      1 beginbfchar <01> <${"0020".repeat(30_000)}> endbfchar endcmap`;
    return onePage(
      stream(flate(2), bomb(`BT /F1 12 Tf 14 TL ${repeated("<01> ' ", 64 * MIB - 40)} ET`, 2)),
      ["<< /Type /Font /Subtype /Type1 /ToUnicode 6 0 R >>", stream("", cmap)],
      "/Resources << /Font << /F1 5 0 R >> >>",
    );
  },
  // The same form on page after page, until the decoded bytes of the file are spent.
  "pdf self-drawing form on many pages": () => selfDrawingForm(20_000),
  // A small form that draws itself twice, as often as a page may enter forms, on many pages.
  "pdf small self-drawing form on many pages": () =>
    manyPages(
      20_000,
      "<< /Type /Page /Contents 20003 0 R /Resources << /XObject << /X 20004 0 R >> >> >>",
      [
        stream("", "/X Do"),
        stream(
          "/Type /XObject /Subtype /Form /Resources << /XObject << /X 20004 0 R >> >>",
          "/X Do /X Do",
        ),
      ],
    ),
  // Content that decodes to 64 MiB of spaces, each code of the decoder a run, on many pages.
  "pdf lzw bomb": () =>
    manyPages(2000, "<< /Type /Page /Contents 2003 0 R >>", [
      stream("/Filter /LZWDecode", lzwRun(0x20, 64 * MIB)),
    ]),
  "pdf run-length bomb": () =>
    manyPages(2000, "<< /Type /Page /Contents 2003 0 R >>", [
      stream("/Filter /RunLengthDecode", Buffer.alloc(MIB, Buffer.from([0x81, 0x20]))),
    ]),
  // Trailers, each followed by a large dictionary.
  "pdf many trailers": () => {
    const dictionary = `<< ${"/A [0 0 0 0 0 0 0 0] ".repeat(50000)} >>`;
    const body = latin1(`1 0 obj ${CATALOG} endobj\n` + `trailer ${dictionary}\n`.repeat(40));
    return body;
  },
  // A character map whose one destination is nearly as long as a decoded stream may be: the text
  // that it would give is decoded before anything can refuse it.
  "pdf map of one long destination": () => longDestination("beginbfchar <0001>", "endbfchar"),
  // The same destination, given to a range of codes.
  "pdf range of one long destination": () =>
    longDestination("beginbfrange <0001> <00FF>", "endbfrange"),
  // Bytes that are not UTF-8 become twice as many in Windows-1257.
  "html of high bytes": () => Buffer.alloc(64 * MIB, 0xe9),
  // UTF-16 of letters that take three bytes each in UTF-8.
  "html of wide letters": () =>
    Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.alloc(64 * MIB - 2, "\u4e00", "utf16le")]),
  // After a byte-order mark, each byte that is not UTF-8 becomes the three of U+FFFD.
  "html of faults after a mark": () =>
    Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.alloc(64 * MIB - 3, 0xff)]),
  // Each unpaired surrogate of UTF-16 becomes the three bytes of U+FFFD.
  "xml of unpaired surrogates": () =>
    Buffer.concat([
      Buffer.from([0xff, 0xfe]),
      Buffer.alloc(64 * MIB - 2, Buffer.from([0x00, 0xd8])),
    ]),
  // The font table of an RTF file.
  "rtf font table": () => {
    let table = "";
    for (let i = 0; i < 3_000_000; ++i) table += `\\f${i}\\fcharset0 `;
    return latin1(`{\\rtf1{\\fonttbl${table}}Hello}`);
  },
  // Groups nested far beyond what is tracked.
  "rtf nested groups": () => latin1(`{\\rtf1${"{".repeat(20 * MIB)}Hello${"}".repeat(20 * MIB)}}`),
  // A document part that inflates to 64 MiB of text.
  "docx deflate bomb": () =>
    zip([{ name: WORD_DOCUMENT, data: `<w:t>${repeated("a ", 64 * MIB)}</w:t>` }]),
  // A workbook of millions of empty shared strings, and a sheet of 64 MiB.
  "xlsx shared strings": () =>
    zip([
      { name: SHARED_STRINGS, data: repeated("<si/>", 64 * MIB) },
      { name: SHEET, data: repeated('<c t="s"><v>1</v></c>', 64 * MIB) },
    ]),
  // A central directory of the longest names, each byte of which is not UTF-8 and becomes three.
  "docx of long names": () => longNames(),
  // Elements nested sixteen million deep, and tags with a million attributes.
  "docx deep nesting": () =>
    zip([{ name: WORD_DOCUMENT, data: repeated("<w:p>", 32 * MIB) + "<w:t>x</w:t>" }]),
  "xlsx attributes": () =>
    zip([
      {
        name: SHEET,
        data: repeated(`<c ${'a="1" '.repeat(1_000_000)} t="s"><v>1</v></c>`, 64 * MIB),
      },
    ]),
};

/** A page that shows a code of a font whose character map holds one destination of 64 MiB. */
function longDestination(start: string, end: string): Buffer {
  const cmap = stream(flate(2), bomb(`1 ${start} (${repeated("A", 64 * MIB - 40)}) ${end}`, 2));
  return onePage(
    stream("", "BT /F1 12 Tf <0001> Tj ET"),
    ["<< /Type /Font /Subtype /Type0 /ToUnicode 6 0 R >>", cmap],
    "/Resources << /Font << /F1 5 0 R >> >>",
  );
}

/** The document's part first, then a thousand entries that name nothing but take 64 KiB each. */
function longNames(): Buffer {
  const archive = zip([{ name: WORD_DOCUMENT, data: "<w:t>Hello</w:t>" }]);
  const directoryAt = archive.length - 22 - (46 + WORD_DOCUMENT.length);
  const headers: Buffer[] = [archive.subarray(directoryAt, archive.length - 22)];
  const name = Buffer.alloc(0xffff, 0xff);
  for (let i = 0; i < 1000; ++i) {
    const header = Buffer.alloc(46);
    header.writeUInt32LE(0x02014b50, 0);
    header.writeUInt16LE(name.length, 28);
    headers.push(header, name);
  }
  const directory = Buffer.concat(headers);
  const end = Buffer.from(archive.subarray(archive.length - 22));
  end.writeUInt16LE(1001, 8);
  end.writeUInt16LE(1001, 10);
  end.writeUInt32LE(directory.length, 12);
  return Buffer.concat([archive.subarray(0, directoryAt), directory, end]);
}

/** Each level of the form holds 64 MiB of content while the next one runs. */
function selfDrawingForm(pages = 1): Buffer {
  const [content, form] = [pages + 3, pages + 4];
  return manyPages(
    pages,
    `<< /Type /Page /Contents ${content} 0 R /Resources << /XObject << /X ${form} 0 R >> >> >>`,
    [
      stream("", "/X Do"),
      stream(
        `/Type /XObject /Subtype /Form /Resources << /XObject << /X ${form} 0 R >> >> ${flate(2)}`,
        bomb(`/X Do ${repeated("0 ", 64 * MIB)}`, 2),
      ),
    ],
  );
}

interface Run {
  residentMb: number;
  seconds: number;
  outcome: string;
}

function measure(path: string): Run {
  const program = join(binFolder, onWindows ? "duvoro-extract.exe" : "duvoro-extract");
  const command = onWindows ? ["wine", program, windowsPath(path)] : [program, path];
  const run = spawnSync("/usr/bin/time", ["-f", "%M %e", ...command], {
    maxBuffer: 64 * MIB,
    encoding: "latin1",
  });
  const lines = run.stderr.trim().split("\n");
  const [kilobytes, seconds] = lines.pop()!.split(" ").map(Number);
  const outcome = run.status === 0 ? `${run.stdout.length} bytes of text` : lines.join(" ");
  return { residentMb: kilobytes / 1024, seconds, outcome: outcome.slice(0, 60) };
}

/** Under Wine the files lie on its drive C, the only one that it has here. */
const driveC = onWindows ? join(process.env.WINEPREFIX ?? "", "drive_c") : "";
const windowsPath = (path: string) => `C:${path.slice(driveC.length).replaceAll("/", "\\")}`;

const wanted = process.env.DUVORO_HOSTILE?.split(",");
const folder = fs.mkdtempSync(join(onWindows ? driveC : tmpdir(), "hostile-"));
let largest: { name: string; residentMb: number } | undefined;
let longest: { name: string; seconds: number } | undefined;
heading(
  `Hostile documents: peak resident memory (at most ${MAX_RESIDENT_MB} MB) and time` +
    ` (at most ${MAX_SECONDS} s), the most and the median and worst of ${RUNS} runs`,
);
for (const [name, make] of Object.entries(DOCUMENTS)) {
  if (wanted && !wanted.includes(name)) continue;
  const bytes = make();
  // The first word of the name is the file's extension.
  const path = join(folder, `${name.replaceAll(" ", "-")}.${name.split(" ")[0]}`);
  fs.writeFileSync(path, bytes);
  const runs = Array.from({ length: RUNS }, () => measure(path));
  fs.rmSync(path);
  const residentMb = Math.max(...runs.map((run) => run.residentMb));
  const seconds = runs.map((run) => run.seconds);
  const worstSeconds = Math.max(...seconds);
  reportAtMost(
    `${name} (${(bytes.length / 1024).toFixed(0)} KB)`,
    residentMb,
    MAX_RESIDENT_MB,
    "MB",
  );
  reportAtMost("  its time, median", percentile(seconds, 0.5), MAX_SECONDS, "s");
  reportAtMost("  its time, worst", worstSeconds, MAX_SECONDS, "s");
  console.log(`    ${runs[0].outcome}`);
  if (!largest || residentMb > largest.residentMb) largest = { name, residentMb };
  if (!longest || worstSeconds > longest.seconds) longest = { name, seconds: worstSeconds };
}
fs.rmSync(folder, { recursive: true });
if (largest && longest) {
  heading("The worst of them");
  reportAtMost(largest.name, largest.residentMb, MAX_RESIDENT_MB, "MB");
  reportAtMost(longest.name, longest.seconds, MAX_SECONDS, "s");
}
