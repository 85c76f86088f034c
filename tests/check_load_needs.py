"""Checks README's list of what each library needs at load time against the built files.

Usage: check_load_needs.py README LIBRARY...
Each LIBRARY's NEEDED entries (readelf -d) must be exactly the list README gives for
its file name, in the block between the load-needs markers.
"""

import re
import subprocess
import sys


def documented(readme):
    text = open(readme, encoding="utf-8").read()
    block = re.search(r"<!-- load-needs:.*?-->\n(.*?)<!-- end load-needs -->", text, re.S)
    if block is None:
        sys.exit(f"{readme}: no load-needs block")
    needs = {}
    for line in block.group(1).splitlines():
        match = re.match(r"- `([^`]+)`[^:]*: (.*)", line)
        if match:
            needs[match.group(1)] = re.findall(r"`([^`]+)`", match.group(2))
    return needs


def needed(library):
    dynamic = subprocess.run(["readelf", "-d", library], check=True, capture_output=True,
                             text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def main():
    readme, libraries = sys.argv[1], sys.argv[2:]
    needs = documented(readme)
    failed = False
    for library in libraries:
        name = library.rsplit("/", 1)[-1]
        actual = needed(library)
        if needs.get(name) != actual:
            print(f"{name}: README lists {needs.get(name)}, the build needs {actual}")
            failed = True
    sys.exit(1 if failed else 0)


main()
