#!/usr/bin/env python3
"""Real NTFS volumes in image files, made by mkntfs and filled through an ntfs-3g mount.

The inodes of a mount are the volume's record numbers. Where this machine cannot mount, the exit
code is 77 and the caller skips its test.
"""
import argparse
import contextlib
import fcntl
import os
import subprocess
import sys
import tempfile

CANNOT_MOUNT = 77
TOOLS = {**os.environ, "PATH": os.environ.get("PATH", "") + ":/usr/sbin:/sbin", "LC_ALL": "C.UTF-8"}


def run(*command):
    return subprocess.run(command, env=TOOLS, capture_output=True, text=True)


def checked(*command):
    if (result := run(*command)).returncode != 0:
        sys.exit(f"{command[0]} failed: {result.stderr}")


def create(image, mib=16, cluster=4096, sector=512):
    with open(image, "wb") as file:
        file.truncate(mib << 20)
    checked("mkntfs", "-FQq", "-c", str(cluster), "-s", str(sector), image)


def mount(image, folder):
    os.makedirs(folder, exist_ok=True)
    result = run("ntfs-3g", "-o", "noatime", os.path.abspath(image), folder)
    if result.returncode != 0:
        print(f"cannot mount {image}: {result.stderr.strip()}", file=sys.stderr)
        sys.exit(CANNOT_MOUNT if "fuse" in result.stderr.lower() or os.geteuid() else 1)


def unmount(folder):
    """Returns once everything is in the image."""
    image = run("findmnt", "-no", "SOURCE", "--mountpoint", folder).stdout.strip()
    checked("fusermount3", "-uz", folder)
    # The driver holds a lock on the image until it has written it out and ended.
    with open(image, "r+b") as file:
        fcntl.lockf(file, fcntl.LOCK_EX)


@contextlib.contextmanager
def mounted(image):
    with tempfile.TemporaryDirectory() as folder:
        mount(image, folder)
        try:
            yield folder
        finally:
            unmount(folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    commands = parser.add_subparsers(required=True)

    def command(action, *names):
        added = commands.add_parser(action.__name__)
        added.set_defaults(action=action)
        for name in names:
            added.add_argument(name)
        return added

    command(create, "image").add_argument("--mib", type=int, default=argparse.SUPPRESS)
    command(mount, "image", "folder")
    command(unmount, "folder")
    arguments = vars(parser.parse_args())
    arguments.pop("action")(**arguments)


if __name__ == "__main__":
    main()
