// The categories of files: decided by the extension alone, each with an icon and a fill colour.
import { translate } from "../i18n/i18n";

export type Rgb = readonly [red: number, green: number, blue: number];

export const CATEGORY_COLORS = {
  folder: [150, 128, 100],
  image: [62, 178, 196],
  video: [214, 96, 150],
  audio: [150, 122, 222],
  archive: [255, 203, 0],
  pdf: [232, 92, 80],
  doc: [84, 136, 226],
  sheet: [36, 150, 136],
  slides: [240, 132, 56],
  text: [168, 170, 165],
  code: [126, 168, 206],
  exe: [108, 112, 214],
  system: [110, 115, 112],
  disk: [166, 104, 74],
  font: [214, 194, 150],
  db: [184, 140, 204],
  other: [139, 142, 137],
} satisfies Record<string, Rgb>;

export type Category = keyof typeof CATEGORY_COLORS;

/** A later row wins, so "ts" is code. */
const CATEGORY_EXTENSIONS: [Category, string][] = [
  [
    "image",
    "jpg jpeg png gif bmp tif tiff webp heic heif svg ico raw cr2 nef arw dng psd ai eps avif jxl",
  ],
  ["video", "mp4 mkv avi mov wmv flv webm m4v mpg mpeg ts m2ts 3gp vob"],
  ["audio", "mp3 wav flac aac ogg wma m4a opus aiff mid midi"],
  ["archive", "zip rar 7z tar gz tgz bz2 xz zst cab lz lzma arj"],
  ["pdf", "pdf xps oxps"],
  ["doc", "doc docx docm dot dotx odt rtf pages wpd"],
  ["sheet", "xls xlsx xlsm xlsb ods csv tsv numbers"],
  ["slides", "ppt pptx pptm odp key pps ppsx"],
  ["text", "txt md log ini cfg conf nfo rst tex"],
  [
    "code",
    "c h cpp hpp cc cs rs go java kt py rb php js mjs cjs ts tsx jsx html htm css scss json " +
      "xml yaml yml toml sql sh ps1 psm1 bat cmd vb vbs lua swift dart r pl",
  ],
  ["exe", "exe msi msix appx com scr jar apk app"],
  ["system", "dll sys drv ocx cpl mui cat inf pdb lib obj o a so dylib manifest etl evtx dmp"],
  ["disk", "iso img vhd vhdx vmdk vdi qcow2 wim esd bin"],
  ["font", "ttf otf woff woff2 fon fnt"],
  ["db", "db sqlite sqlite3 mdb accdb ldf mdf ndf bak pst ost edb dat"],
];

const CATEGORY_OF_EXTENSION = new Map(
  CATEGORY_EXTENSIONS.flatMap(([name, list]) => list.split(" ").map((ext) => [ext, name] as const)),
);

export function category(ext: string, isDir: boolean): Category {
  return isDir ? "folder" : (CATEGORY_OF_EXTENSION.get(ext.toLowerCase()) ?? "other");
}

export function categoryColor(name: Category): string {
  return `rgb(${CATEGORY_COLORS[name].join(" ")})`;
}

export function typeLabel(ext: string, isDir: boolean): string {
  if (isDir) return translate("type.folder");
  return ext ? ext.toUpperCase() : translate("type.file");
}
