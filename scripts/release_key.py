#!/usr/bin/env python3
"""The Ed25519 key that releases are signed with, in the hands of the openssl command.

DUVORO_SIGNING_KEY names the private key's file (PEM). Without it, the development key is taken:
the file that ./dev names in DUVORO_DEVELOPMENT_KEY, under its build cache, made on first use. The
private key stays in its file: only its path is handed on, and nothing here prints or copies it.
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# What comes before the 32 bytes of an Ed25519 public key in its DER form (RFC 8410).
PUBLIC_KEY_PREFIX = bytes.fromhex("302a300506032b6570032100")
SIGNATURE_SIZE = 64


def openssl(*arguments):
    return subprocess.run(["openssl", *map(str, arguments)], check=True, capture_output=True).stdout


def development_key():
    named = os.environ.get("DUVORO_DEVELOPMENT_KEY")
    if not named:
        sys.exit("release_key.py: run it through ./dev, or name a key in DUVORO_SIGNING_KEY")
    path = Path(named)
    if not path.exists():
        path.parent.mkdir(parents=True, exist_ok=True)
        with tempfile.TemporaryDirectory(dir=path.parent) as scratch:
            made = Path(scratch, "key.pem")
            openssl("genpkey", "-algorithm", "ed25519", "-out", made)
            # Checkouts share the cache: the first key made is the one that stays.
            try:
                os.link(made, path)
            except FileExistsError:
                pass
    return path


def signing_key():
    named = os.environ.get("DUVORO_SIGNING_KEY")
    if not named:
        return development_key()
    if not Path(named).is_file():
        sys.exit(f"release_key.py: DUVORO_SIGNING_KEY names no file: {named}")
    return Path(named)


def public_key(key):
    """As 64 hexadecimal digits, the form of the build setting DUVORO_RELEASE_KEY."""
    der = openssl("pkey", "-in", key, "-pubout", "-outform", "DER")
    if not der.startswith(PUBLIC_KEY_PREFIX) or len(der) != len(PUBLIC_KEY_PREFIX) + 32:
        sys.exit(f"release_key.py: {key} is not an Ed25519 key")
    return der[len(PUBLIC_KEY_PREFIX) :].hex()


def sign(key, file):
    """The signature of the file's bytes, as 128 hexadecimal digits."""
    signature = openssl("pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", file)
    assert len(signature) == SIGNATURE_SIZE
    return signature.hex()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    public = commands.add_parser("public", help="print the public key")
    public.add_argument("--development", action="store_true", help="of the development key")
    sign_file = commands.add_parser("sign", help="print the signature of a file")
    sign_file.add_argument("file", type=Path)
    args = parser.parse_args()

    if args.command == "public":
        print(public_key(development_key() if args.development else signing_key()))
    else:
        print(sign(signing_key(), args.file))


if __name__ == "__main__":
    main()
