"""Seeds that the fuzzers could hardly find by themselves: documents whose streams are compressed,
and fonts with character maps. Written into the folder given, one file each."""

import sys
import zlib
from pathlib import Path


def stream(entries: str, data: bytes) -> bytes:
    return b"<< /Length %d %s >>\nstream\n" % (len(data), entries.encode()) + data + b"\nendstream"


def pdf(objects) -> bytes:
    """The objects numbered from 1 on, or by their keys, and a trailer that names object 1 as the
    catalog."""
    numbered = objects.items() if isinstance(objects, dict) else enumerate(objects, 1)
    out = b"%PDF-1.7\n"
    for number, body in numbered:
        body = body.encode("latin-1") if isinstance(body, str) else body
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    return out + b"trailer\n<< /Root 1 0 R >>\n%%EOF\n"


def object_stream(members: dict) -> bytes:
    """Members by number, compressed in one stream."""
    offsets, body = "", ""
    for number, member in members.items():
        offsets += "%d %d " % (number, len(body))
        body += member + " "
    entries = "/Type /ObjStm /N %d /First %d /Filter /FlateDecode" % (len(members), len(offsets))
    return stream(entries, flate(offsets + body))


def flate(data: str) -> bytes:
    return zlib.compress(data.encode("latin-1"))


CMAP = """/CIDInit /ProcSet findresource begin 12 dict begin begincmap
1 begincodespacerange <0000> <FFFF> endcodespacerange
3 beginbfchar <0001> <0048> <0002> /e <0003> <D835DC00> endbfchar
2 beginbfrange <0010> <0012> <006C> <0020> <0021> [<006F> (\\000!)] endbfrange
endcmap CMapName currentdict /CMap defineresource pop end end"""

CATALOG = "<< /Type /Catalog /Pages 2 0 R >>"
PAGES = "<< /Type /Pages /Kids [3 0 R] >>"
PAGE = "<< /Type /Page /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>"

SEEDS = {
    # A composite font whose codes are mapped by a compressed character map.
    "cmap.pdf": pdf([
        CATALOG, PAGES, PAGE,
        stream("/Filter /FlateDecode", flate("BT /F1 12 Tf <0001000200100011001200200021> Tj ET")),
        "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode 6 0 R "
        "/DescendantFonts [<< /DW 500 /W [1 [600 700] 16 18 400] >>] >>",
        stream("/Filter /FlateDecode", flate(CMAP)),
    ]),
    # A simple font with its own encoding, and filters chained over a predicted stream.
    "filters.pdf": pdf([
        CATALOG, PAGES, PAGE,
        stream("/Filter [/ASCIIHexDecode /FlateDecode]",
               zlib.compress(b"BT /F1 10 Tf (Hello) Tj 0 -12 Td [(W) 120 (orld)] TJ ET").hex().encode()),
        "<< /Type /Font /Subtype /Type1 /FirstChar 32 /Widths [250 333 408] "
        "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [32 /space 72 /H.sc /uni00E9] >> >>",
    ]),
    # Pages and fonts inside a compressed object stream, found through a cross-reference stream
    # whose rows are predicted.
    "object-stream.pdf": pdf({
        1: CATALOG,
        4: stream("/Filter /FlateDecode", flate("BT /F1 12 Tf (Inside) Tj ET")),
        6: stream("/Filter /FlateDecode", flate(CMAP)),
        7: object_stream({2: PAGES, 3: PAGE, 5: "<< /Type /Font /Subtype /TrueType /ToUnicode 6 0 R >>"}),
        8: stream("/Type /XRef /Root 1 0 R /Size 9 /W [1 2 1] /Filter /FlateDecode "
                  "/DecodeParms << /Predictor 12 /Columns 4 >>", zlib.compress(bytes(5 * 9))),
    }),
}


def main() -> None:
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)


main()
