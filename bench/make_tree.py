#!/usr/bin/env python3
"""make_tree.py FOLDER [FILES]: a tree of real files with lifelike names, sizes and dates.

The same arguments give the same tree. It is made once: FOLDER.complete marks a finished one, and a
second caller waits for the first. The files are sparse, so a million take almost no room.
"""
import fcntl
import itertools
import os
import random
import shutil
import sys

# Most common first.
WORDS = """index data test main config report image file user util common service core model view
    project backup photo document setup lib app module client server cache log resource template
    invoice budget notes draft final copy readme license package build release source manager helper
    handler window dialog icon theme style layout string table query stream buffer parser network
    account contract meeting summary review plan schedule letter scan holiday family wedding summer
    winter music track album video lesson chapter archive export import update install driver system
    security policy customer order payment receipt salary tax quarter annual monthly presentation
    design sketch diagram manual guide sample demo plugin extension locale font shader texture level
    ataskaita sąskaita sutartis nuotrauka šeima žiema vasara įsakymas prašymas mokėjimas Vilnius
    Kaunas Klaipėda résumé Übersicht отчёт 写真""".split()
EXTENSIONS = """js dll png jpg txt h json xml py html ts cpp pdf md svg docx mui cs java css exe log
    xlsx mp3 dat gif zip ini csv pptx mp4 ttf wav bak iso""".split()
TOP_FOLDERS = ["Users", "Program Files", "Windows", "Projects", "Media", "Archive", "ProgramData"]
FILES_PER_FOLDER = 12
MAX_DEPTH = 10


def falling_weights(items):
    return list(itertools.accumulate(1 / (rank + 6) for rank in range(len(items))))


WORD_WEIGHTS, EXTENSION_WEIGHTS = falling_weights(WORDS), falling_weights(EXTENSIONS)


def stem(rng):
    words = rng.choices(WORDS, cum_weights=WORD_WEIGHTS, k=rng.choice((1, 2, 2, 3)))
    style = rng.random()
    if style < 0.25:
        return "".join(word.capitalize() for word in words)
    if style < 0.40:
        return f"{' '.join(words).capitalize()} {rng.randint(2009, 2025)}-{rng.randint(1, 12):02}"
    if style < 0.50:
        return f"{words[0]}.{rng.getrandbits(32):08x}"
    if style < 0.65:
        return f"{'_'.join(words)}_{rng.randint(1, 9999):04}"
    return rng.choice("-_").join(words)


def file_name(rng):
    return f"{stem(rng)}.{rng.choices(EXTENSIONS, cum_weights=EXTENSION_WEIGHTS)[0]}"


def unused(rng, make_name, taken):
    """A name that differs by more than letter case from those taken."""
    while (name := make_name(rng)).lower() in taken:
        pass
    taken.add(name.lower())
    return name


def fill(rng, folder, count, taken):
    for _ in range(count):
        file = os.open(f"{folder}/{unused(rng, file_name, taken)}", os.O_WRONLY | os.O_CREAT, 0o644)
        os.ftruncate(file, 2 + int(min(rng.lognormvariate(9, 2.5), 4e9)))
        modified = rng.randint(1_250_000_000, 1_760_000_000)
        os.utime(file, (modified, modified))
        os.close(file)


def make_tree(root, files):
    rng = random.Random(1)
    parents = [(f"{root}/{name}", 1, set()) for name in TOP_FOLDERS]
    for folder, _, _ in parents:
        os.makedirs(folder)
    while files > 0:
        parent, depth, siblings = rng.choice(parents)
        folder, taken = f"{parent}/{unused(rng, stem, siblings)}", set()
        os.mkdir(folder)
        # Most folders are small and a few hold thousands.
        count = min(files, 5000, int((rng.paretovariate(1.5) - 1) * FILES_PER_FOLDER / 2) + 1)
        fill(rng, folder, count, taken)
        files -= count
        if depth + 1 < MAX_DEPTH and rng.random() < 0.3:
            parents.append((folder, depth + 1, taken))


def main(root, files="1000000"):
    root = os.path.abspath(root)
    os.makedirs(os.path.dirname(root), exist_ok=True)
    with open(f"{root}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(f"{root}.complete"):
            print(f"Making {files} files in {root} (once)", file=sys.stderr)
            shutil.rmtree(root, ignore_errors=True)
            make_tree(root, int(files))
            open(f"{root}.complete", "w").close()


if __name__ == "__main__":
    main(*sys.argv[1:])
