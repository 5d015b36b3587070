#!/usr/bin/env python3
"""Finds range-for loops whose range is reached through a lock's guard made in the loop's head.

The guard is a temporary of the range's initialiser, and before C++23 (so in GCC 12) it ends
before the loop body runs: the loop walks the guarded data with the lock let go. The guard must be
a named local for the whole loop instead. Prints each such loop and exits with 1 when there is one.
"""

import re
import sys

# What hands out a guard: `Guarded`, `RwGuarded` and the like.
GUARD_CALL = re.compile(r"(?:\.|->)\s*(?:(?:read|write|lock|try_lock)\s*\(\s*\)|try_read_for\s*\()")
FOR_HEAD = re.compile(r"\bfor\s*\(")
RAW_STRING = re.compile(r'R"([^()\\\s]{0,16})\(')


def blank(text, start, end):
    """The text of [start, end) made spaces, its line breaks kept."""
    return re.sub(r"[^\n]", " ", text[start:end])


def code_only(text):
    """The text with comments and literals blanked out, each character in its place."""
    out, i = [], 0
    while i < len(text):
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = len(text) if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
        elif raw := RAW_STRING.match(text, i):
            end = text.find(")" + raw.group(1) + '"', raw.end())
            end = len(text) if end < 0 else end + len(raw.group(1)) + 2
        elif text[i] == '"' or (text[i] == "'" and not is_digit_separator(text, i)):
            end = i + 1
            while end < len(text) and text[end] not in (text[i], "\n"):
                end += 2 if text[end] == "\\" else 1
            end += 1
        else:
            out.append(text[i])
            i += 1
            continue
        # A literal stays an argument: its quotes are kept.
        literal = not text.startswith(("//", "/*"), i)
        out.append('"' + blank(text, i + 1, end - 1) + '"' if literal else blank(text, i, end))
        i = end
    return "".join(out)


def is_digit_separator(text, i):
    start = i
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "_'"):
        start -= 1
    return start < i and text[start].isdigit()


def range_of(head):
    """The range expression of a for loop's head, or None for a loop that counts."""
    depth, last_semicolon, colon = 0, -1, None
    for i, char in enumerate(head):
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
        elif depth == 0 and char == ";":
            last_semicolon, colon = i, None
        elif depth == 0 and char == ":" and colon is None:
            if head[i - 1 : i] != ":" and head[i + 1 : i + 2] != ":":
                colon = i
    return None if colon is None or colon < last_semicolon else head[colon + 1 :]


def offences(text):
    code = code_only(text)
    for loop in FOR_HEAD.finditer(code):
        depth, end = 1, loop.end()
        while end < len(code) and depth:
            depth += {"(": 1, ")": -1}.get(code[end], 0)
            end += 1
        expression = range_of(code[loop.end() : end - 1])
        if expression and GUARD_CALL.search(expression):
            yield code.count("\n", 0, loop.start()) + 1


def main(paths):
    found = False
    for path in paths:
        with open(path, encoding="utf-8") as source:
            for line in offences(source.read()):
                print(f"{path}:{line}: a guard made in a range-for's head ends before the loop")
                found = True
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
