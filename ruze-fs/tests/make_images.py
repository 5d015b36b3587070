#!/usr/bin/env python3
"""make_images.py FOLDER: the NTFS volumes that the scan and the journal follower are tested on.

Drive X is the image X.ntfs, and X.listing is what that image showed while it was mounted; U.usn is
what happened to drive U until it became drive V. They are made again only when a script has
changed. Wine gets them as its raw devices.
"""
import contextlib
import errno
import fcntl
import itertools
import os
import random
import shutil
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


class Journal:
    """The change journal of a volume, written as Windows writes it: USN_RECORD_V2, a record's USN
    being its offset. A mount's inodes are the record numbers."""

    FILE_CREATE, FILE_DELETE, DATA_EXTEND, BASIC_INFO_CHANGE = 0x100, 0x200, 0x2, 0x8000
    RENAME_OLD_NAME, RENAME_NEW_NAME = 0x1000, 0x2000
    HEADER = struct.Struct("<IHHQQqqIIIIHH")

    def __init__(self, root):
        self.root, self.records = root, bytearray()

    def reference(self, path):
        return 5 if os.path.samefile(path, self.root) else os.lstat(path).st_ino

    def record(self, path, reasons):
        name = os.path.basename(path).encode("utf-16-le")
        size = (self.HEADER.size + len(name) + 7) // 8 * 8
        attributes = DIRECTORY if os.path.isdir(path) else 0x20
        parent = self.reference(os.path.dirname(path))
        self.records += self.HEADER.pack(size, 2, 0, self.reference(path), parent, len(self.records),
                                         0, reasons, 0, 0, attributes, len(name), self.HEADER.size)
        self.records += name.ljust(size - self.HEADER.size, b"\0")

    def move(self, old, new):
        self.record(old, self.RENAME_OLD_NAME)
        os.rename(old, new)
        self.record(new, self.RENAME_NEW_NAME)

    def remove(self, path):
        if os.path.isdir(path):
            for name in os.listdir(path):
                self.remove(f"{path}/{name}")
        self.record(path, self.FILE_DELETE)
        (os.rmdir if os.path.isdir(path) else os.remove)(path)


def churn(root, journal, rng, steps):
    """Creates, writes, renames, moves and deletes whole trees, with names that come back often."""

    def below():
        return sorted(f"{folder}/{name}" for folder, folders, files in os.walk(root)
                      for name in folders + files)

    def vacant(moved=""):
        folders = [path for path in below() if os.path.isdir(path)] + [root]
        path = f"{rng.choice(folders)}/{rng.choice('abcdeA')}"
        inside = moved and path.startswith(moved + "/")
        return None if inside or os.path.lexists(path) else path

    for _ in range(steps):
        dice, existing = rng.randrange(12), below()
        old = rng.choice(existing) if dice < 6 and existing else None
        if old is None:
            if path := vacant():
                os.mkdir(path) if dice % 2 else write(path, rng.randrange(900))
                journal.record(path, Journal.FILE_CREATE)
        elif dice == 0:
            journal.remove(old)
        elif dice < 3 and not os.path.isdir(old):
            with open(old, "ab") as file:
                file.write(b"y" * rng.randrange(1, 900))
            journal.record(old, Journal.DATA_EXTEND)
        elif new := vacant(old) if dice < 5 else f"{os.path.dirname(old)}/{os.path.basename(old).swapcase()}":
            if not os.path.lexists(new):
                journal.move(old, new)


def make_followed(folder, before, after):
    """Drive BEFORE is a volume, BEFORE.usn its journal since, and drive AFTER the volume then."""
    scripts = max(os.path.getmtime(script) for script in (__file__, ntfs_image.__file__))
    journal_file = f"{folder}/{before}.usn"
    if os.path.exists(journal_file) and os.path.getmtime(journal_file) > scripts:
        return
    rng = random.Random(7)
    ntfs_image.create(f"{folder}/{after}.ntfs", mib=16)
    with ntfs_image.mounted(f"{folder}/{after}.ntfs") as root:
        write(f"{root}/Outer/Inner/kept.txt", 5)
        os.mkdir(f"{root}/Churn")
        churn(f"{root}/Churn", Journal(root), rng, 80)
    shutil.copyfile(f"{folder}/{after}.ntfs", f"{folder}/{before}.ntfs")
    with ntfs_image.mounted(f"{folder}/{after}.ntfs") as root:
        journal = Journal(root)
        # A folder that leaves one which is then deleted, in the first four records.
        journal.record(f"{root}/Outer", Journal.BASIC_INFO_CHANGE)
        journal.move(f"{root}/Outer/Inner", f"{root}/Inner")
        journal.remove(f"{root}/Outer")
        churn(f"{root}/Churn", journal, rng, 400)
    with open(journal_file, "wb") as file:
        file.write(journal.records)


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
        make_followed(folder, "U", "V")
        for letter in [drive[0] for drive in DRIVES] + ["U", "V"]:
            show_to_wine(letter, f"{folder}/{letter}.ntfs")


if __name__ == "__main__":
    main(*sys.argv[1:])
