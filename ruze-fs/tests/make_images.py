#!/usr/bin/env python3
"""make_images.py FOLDER: the NTFS volumes that the scan is tested on.

Drive X is the image X.ntfs, and X.listing is what that image showed while it was mounted. They are
made again only when a script has changed. Wine gets them as its raw devices.
"""
import contextlib
import errno
import fcntl
import itertools
import os
import random
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../../tests/support"))
import ntfs_image  # noqa: E402

DIRECTORY = 0x10


def write(path, size=0):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(b"x" * size)


def varied(root):
    for size in (0, 1, 600, 70_000):
        write(f"{root}/Sizes/{size}.bin", size)
    write(f"{root}/Sizes/sparse.bin")
    os.truncate(f"{root}/Sizes/sparse.bin", 5_000_000_000)
    os.utime(f"{root}/Sizes/1.bin", ns=(0, 981_173_106_123_456_700))
    os.setxattr(f"{root}/Sizes/600.bin", "user.second-stream", b"y" * 3000)
    os.setxattr(f"{root}/Sizes/0.bin", "system.ntfs_attrib", struct.pack("<I", 0x26))

    for name in ("Žąsų ėglė.txt", "отчёт.doc", "写真 😀.jpg", "n" * 255):
        write(f"{root}/Vardai ąčę/{name}", 3)
    write(f"{root}/{'/'.join(['a deep folder'] * 30)}/bottom.txt", 4)

    write(f"{root}/Program Files/A long name.text", 5)
    os.setxattr(f"{root}/Program Files/A long name.text", "system.ntfs_dos_name", b"ALONGN~1.TEX")
    os.setxattr(f"{root}/Program Files", "system.ntfs_dos_name", b"PROGRA~1")
    os.link(f"{root}/Program Files/A long name.text", f"{root}/Its other name.text")

    # More names than one record holds.
    write(f"{root}/Links/first", 9000)
    for number in range(60):
        os.link(f"{root}/Links/first", f"{root}/Links/another name of the same file {number}")

    for number in range(20):
        write(f"{root}/Deleted/{number}", 10)
    for number in range(0, 20, 2):
        os.remove(f"{root}/Deleted/{number}")


def fragmented(root):
    """Leaves the table only small holes to grow into: more pieces than its own record can list."""
    try:
        for count in itertools.count():
            write(f"{root}/Filling/{count}", 8192)
    except OSError as error:
        if error.errno != errno.ENOSPC:
            raise
    for number in random.Random(1).sample(range(count), count // 2):
        os.remove(f"{root}/Filling/{number}")
    for number in range(9000):
        write(f"{root}/Small {number % 20}/{number}", number % 100)


# The letter, what is on the drive, and its geometry.
DRIVES = [
    ("P", varied, dict(mib=8, cluster=512)),
    ("Q", varied, dict(mib=8, cluster=4096)),
    ("R", varied, dict(mib=32, cluster=65536, sector=4096)),
    ("S", varied, dict(mib=128, cluster=2 << 20)),
    ("T", fragmented, dict(mib=32, cluster=4096)),
]


def listing(root):
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            path = f"{folder}/{name}"
            created, modified, _, _ = struct.unpack("<4Q", os.getxattr(path, "system.ntfs_times"))
            (attributes,) = struct.unpack("<I", os.getxattr(path, "system.ntfs_attrib"))
            size = 0 if attributes & DIRECTORY else os.path.getsize(path)
            shown = os.path.relpath(path, root).replace("/", "\\")
            yield f"{shown}|{size}|{modified}|{created}|{attributes:#x}\n"


def make(base, fill, geometry):
    scripts = max(os.path.getmtime(script) for script in (__file__, ntfs_image.__file__))
    if os.path.exists(f"{base}.listing") and os.path.getmtime(f"{base}.listing") > scripts:
        return
    ntfs_image.create(f"{base}.ntfs", **geometry)
    with ntfs_image.mounted(f"{base}.ntfs") as root:
        fill(root)
        lines = list(listing(root))
    with open(f"{base}.listing", "w", encoding="utf-8") as file:
        file.writelines(lines)


def show_to_wine(letter, image):
    devices = os.path.join(os.environ.get("WINEPREFIX", ""), "dosdevices")
    if os.path.isdir(devices):
        with contextlib.suppress(FileExistsError):
            os.symlink(os.path.abspath(image), f"{devices}/{letter.lower()}::")


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with open(f"{folder}/lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for letter, fill, geometry in DRIVES:
            make(f"{folder}/{letter}", fill, geometry)
            show_to_wine(letter, f"{folder}/{letter}.ntfs")


if __name__ == "__main__":
    main(*sys.argv[1:])
