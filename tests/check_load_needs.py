"""Checks what each built library needs at load time.

Usage: check_load_needs.py README --glibc-ceiling VERSION [--shipped LIBRARY]... [--library LIBRARY]...

Every LIBRARY's NEEDED entries (readelf -d) must be the list README gives for its file
name, in the block between the load-needs markers. The libraries that glibc 2.34 folded
into libc may be listed there without being needed: a build on an older glibc needs them.
A shipped library must moreover need no symbol version but GLIBC_ ones up to the ceiling:
no GLIBCXX_ or CXXABI_ version (its C++ runtime is its own), no GLIBC_PRIVATE.
"""

import argparse
import re
import subprocess
import sys

FOLDED_INTO_LIBC = {"libdl.so.2", "libpthread.so.0", "librt.so.1", "libutil.so.1", "libanl.so.1"}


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


def readelf(option, library):
    return subprocess.run(["readelf", option, "-W", library], check=True, capture_output=True,
                          text=True).stdout


def needed(library):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("-d", library))


def version_needs(library):
    """(version, file) pairs of the library's version needs section."""
    needs = []
    provider = None
    for line in readelf("-V", library).splitlines():
        if match := re.search(r"File: (\S+)", line):
            provider = match.group(1)
        elif provider and (match := re.search(r"Name: (\S+)", line)):
            needs.append((match.group(1), provider))
    return needs


def version_key(text):
    return tuple(int(part) for part in text.split("."))


def glibc_version(text):
    if not re.fullmatch(r"\d+(\.\d+)*", text):
        raise argparse.ArgumentTypeError(f"not a glibc version: {text}")
    return text


def needed_mismatch(name, documented_list, actual):
    """A problem text, or None when the build needs what README lists."""
    if documented_list is None:
        return f"{name}: README has no line for it"
    fixed = [n for n in documented_list if n not in FOLDED_INTO_LIBC]
    if [n for n in actual if n not in FOLDED_INTO_LIBC] == fixed and all(
            n in documented_list for n in actual if n in FOLDED_INTO_LIBC):
        return None
    return f"{name}: README lists {documented_list}, the build needs {actual}"


def version_problems(name, library, ceiling):
    runtime, others, highest = set(), set(), None
    for version, provider in version_needs(library):
        if version.startswith(("GLIBCXX_", "CXXABI_")):
            runtime.add(version)
        elif re.fullmatch(r"GLIBC_\d+(\.\d+)*", version):
            number = version[len("GLIBC_"):]
            if highest is None or version_key(number) > version_key(highest):
                highest = number
        else:
            others.add(f"{version} ({provider})")
    problems = []
    if runtime:
        problems.append(f"{name}: needs the shared C++ runtime: {', '.join(sorted(runtime))}")
    if others:
        problems.append(f"{name}: needs {', '.join(sorted(others))}")
    if highest is not None and version_key(highest) > version_key(ceiling):
        problems.append(f"{name}: needs GLIBC_{highest}, above the ceiling GLIBC_{ceiling}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readme")
    parser.add_argument("--glibc-ceiling", required=True, type=glibc_version,
                        help="the highest GLIBC_ version a shipped library may need")
    parser.add_argument("--shipped", action="append", default=[])
    parser.add_argument("--library", action="append", default=[])
    args = parser.parse_args()
    needs = documented(args.readme)
    problems = []
    for library in args.shipped + args.library:
        name = library.rsplit("/", 1)[-1]
        if problem := needed_mismatch(name, needs.get(name), needed(library)):
            problems.append(problem)
        if library in args.shipped:
            problems += version_problems(name, library, args.glibc_ceiling)
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


main()
