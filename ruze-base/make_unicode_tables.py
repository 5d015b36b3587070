"""Writes the character tables of unicode.cpp from the Unicode Character Database."""

import sys
from pathlib import Path


def rows(path):
    for line in path.read_text(encoding="utf-8").splitlines():
        if data := line.split("#")[0].strip():
            yield [field.strip() for field in data.split(";")]


def with_property(path, name):
    points = set()
    for span, found, *_ in rows(path):
        if found == name:
            first, _, last = span.partition("..")
            points.update(range(int(first, 16), int(last or first, 16) + 1))
    return points


def ranges(points):
    merged = []
    for point in sorted(points):
        if merged and merged[-1][1] == point - 1:
            merged[-1][1] = point
        else:
            merged.append([point, point])
    return merged


def table(kind, name, pairs):
    body = "".join(f"    {{{a:#x}, {b:#x}}},\n" for a, b in pairs)
    return f"constexpr {kind} {name}[] = {{\n{body}}};\n"


def main(database, output):
    characters = list(rows(database / "UnicodeData.txt"))
    derived = database / "DerivedCoreProperties.txt"
    lower = [(int(row[0], 16), int(row[13], 16)) for row in characters if row[13]]
    numeric = {int(row[0], 16) for row in characters if row[2].startswith("N")}
    output.write_text(
        table("Mapping", "LOWER_CASE", lower)
        + table("Range", "CASED", ranges(with_property(derived, "Cased")))
        + table("Range", "CASE_IGNORABLE", ranges(with_property(derived, "Case_Ignorable")))
        + table("Range", "ALPHANUMERIC", ranges(with_property(derived, "Alphabetic") | numeric))
    )


main(Path(sys.argv[1]), Path(sys.argv[2]))
