#!/usr/bin/env python3
"""make_image.py IMAGE FILES: an NTFS image that holds a tree as make_tree.py makes it. Made once."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tests/support"))
import ntfs_image  # noqa: E402
from make_tree import make_tree  # noqa: E402


def main(image, files):
    if os.path.exists(image):
        return
    print(f"Making {files} files in {image} (once)", file=sys.stderr)
    os.makedirs(os.path.dirname(image), exist_ok=True)
    ntfs_image.create(f"{image}.tmp", mib=2048)
    with ntfs_image.mounted(f"{image}.tmp") as root:
        make_tree(root, int(files))
    os.rename(f"{image}.tmp", image)


if __name__ == "__main__":
    main(*sys.argv[1:])
