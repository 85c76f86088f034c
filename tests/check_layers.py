#!/usr/bin/env python3
"""Fails on any include in src/ that breaks the layering rule.

platform < support < host < web < facebook, twitter, sharing < api: a folder includes
its own headers and those of the layers below it, and no subsystem includes another.
The Linux back end (platform/linux) sits on platform and support only, and nothing
but api reaches into it.
"""
import pathlib
import re
import sys

ORDER = ["platform", "support", "host", "web", "subsystem", "api"]
SUBSYSTEMS = {"facebook", "twitter", "sharing"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer(folder):
    return "subsystem" if folder in SUBSYSTEMS else folder


def allowed(source, target):
    """Whether a file under the folder `source` may include one under `target`."""
    if target == source:
        return True
    if target == "platform/linux":
        return source == "api"
    if source == "platform/linux":
        return target in ("platform", "support")
    if source == "platform":
        return False
    if source == "support":
        return target == "platform"
    if source in SUBSYSTEMS and target in SUBSYSTEMS:
        return False
    return ORDER.index(layer(target)) < ORDER.index(layer(source))


def folder_of(relative):
    parts = pathlib.PurePosixPath(relative).parts
    if parts[0] == "platform" and len(parts) > 2 and parts[1] == "linux":
        return "platform/linux"
    return parts[0]


def main(src):
    root = pathlib.Path(src)
    known = {folder_of(p.relative_to(root).as_posix()) for p in root.rglob("*.h")}
    broken = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        source = folder_of(path.relative_to(root).as_posix())
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = folder_of(match.group(1))
            if target in known and not allowed(source, target):
                broken.append(f"{path}:{number}: {source} may not include {match.group(1)}")
    for line in broken:
        print(line)
    print(f"{len(broken)} includes break the layering")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
