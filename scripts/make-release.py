#!/usr/bin/env python3
"""Packs a built program as a release, and writes the update feed that lists it.

The package is a ZIP archive: unpacked anywhere, it is an installed copy. The feed lists it with
its signature, by the key of release_key.py. The feed's folder can be served as it is.
app/updater/client/formats.h describes the two JSON files.
"""

import argparse
import hashlib
import json
import re
import stat
import zipfile
from pathlib import Path

import release_key

ROOT = Path(__file__).resolve().parent.parent
PROGRAM_NAMES = {"linux": "krv-duvoro", "windows": "krv-duvoro.exe"}

# What is compiled into the program, and the Debian package that carries its licence. The Linux
# program takes its other libraries from the system. SQLite is in the public domain.
IN_BOTH = {"fmt": "libfmt-dev", "nlohmann-json": "nlohmann-json3-dev", "unicode": "unicode-data"}
LIBRARIES = {
    "linux": IN_BOTH,
    "windows": IN_BOTH
    | {
        "gcc-runtime": "gcc-mingw-w64-base",
        "libsodium": "libsodium-dev",
        "mingw-w64": "mingw-w64-common",
        "onetbb": "libtbb-dev",
        "re2": "libre2-dev",
        "zlib": "zlib1g-dev",
    },
}
FONTS = ["manrope", "space-grotesk"]


def licences(system):
    """The licence texts of what the program holds, by file name."""
    texts = {
        name: Path("/usr/share/doc", package, "copyright").read_bytes()
        for name, package in LIBRARIES[system].items()
    }
    # Debian's notices only point at the well-known licences.
    cited = re.findall(rb"/usr/share/common-licenses/[\w.-]*\w", b"\n".join(texts.values()))
    for path in {Path(match.decode()) for match in cited}:
        texts[path.name] = path.read_bytes()
    for font in FONTS:
        texts[font] = (ROOT / "node_modules/@expo-google-fonts" / font / "LICENSE_FONT").read_bytes()
    return {f"licences/{name}.txt": text for name, text in texts.items()}


def write_package(path, members, program):
    """The members carry no time, so the same files always give the same archive."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, content in sorted(members.items()):
            member = zipfile.ZipInfo(name)
            member.external_attr = (stat.S_IFREG | (0o755 if name == program else 0o644)) << 16
            archive.writestr(member, content, zipfile.ZIP_DEFLATED)


def to_json(value):
    return (json.dumps(value, indent=2) + "\n").encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("system", choices=PROGRAM_NAMES)
    parser.add_argument("version")
    parser.add_argument("program", type=Path)
    parser.add_argument("feed", type=Path, help="the folder to write to")
    parser.add_argument("files", type=Path, nargs="*", help="to lie beside the program")
    parser.add_argument("--program-name", help="the program's name in the package, if not its own")
    args = parser.parse_args()

    release = {"version": args.version, "system": args.system}
    program = args.program_name or PROGRAM_NAMES[args.system]
    members = licences(args.system) | {file.name: file.read_bytes() for file in args.files}
    members[program] = args.program.read_bytes()
    members["release.json"] = to_json(release | {"program": program})

    args.feed.mkdir(parents=True, exist_ok=True)
    package = args.feed / f"krv-duvoro-{args.version}-{args.system}.zip"
    write_package(package, members, program)

    packed = package.read_bytes()
    release |= {
        "file": package.name,
        "size": len(packed),
        "sha256": hashlib.sha256(packed).hexdigest(),
        "signature": release_key.sign(release_key.signing_key(), package),
        "notes": "",
    }
    (args.feed / "releases.json").write_bytes(to_json({"releases": [release]}))
    print(package)


if __name__ == "__main__":
    main()
