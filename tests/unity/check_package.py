"""Checks the assembled Unity package and its tarball as the Package Manager reads them.

Usage: check_package.py PACKAGE_DIR TARBALL
"""
import binascii
import hashlib
import json
import os
import re
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest

PACKAGE, TARBALL = sys.argv[1], sys.argv[2]
NAME = "com.parlevo.social"
NATIVES = "Runtime/Plugins/Linux/x86_64"
# The natives' debug files stay beside the package, never in it.
DEBUG = PACKAGE + ".debug"


def assets():
    """Every file and folder Unity imports: all but the "~" folders and the metas."""
    for folder, dirs, files in os.walk(PACKAGE):
        dirs[:] = [d for d in dirs if not d.endswith("~")]
        for name in dirs + files:
            if not name.endswith(".meta"):
                yield os.path.relpath(os.path.join(folder, name), PACKAGE)


def section_names(path):
    listing = subprocess.run(["readelf", "-S", "--wide", path], check=True,
                             capture_output=True, text=True).stdout
    return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", listing, re.M)


def debuglink(path):
    """The file name and CRC that .gnu_debuglink holds, or None (64-bit little-endian ELF)."""
    with open(path, "rb") as f:
        elf = f.read()
    shoff, = struct.unpack_from("<Q", elf, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", elf, 0x3A)

    def header(index):
        name, _, _, _, offset, size = struct.unpack_from("<IIQQQQ", elf, shoff + index * shentsize)
        return name, offset, size

    _, strings, _ = header(shstrndx)
    for index in range(shnum):
        name, offset, size = header(index)
        if elf[strings + name:elf.index(b"\0", strings + name)] == b".gnu_debuglink":
            data = elf[offset:offset + size]
            file_name = data[:data.index(b"\0")].decode()
            crc, = struct.unpack_from("<I", data, size - 4)
            return file_name, crc
    return None


def read(rel):
    with open(os.path.join(PACKAGE, rel), encoding="utf-8") as f:
        return f.read()


class Package(unittest.TestCase):
    def test_manifest(self):
        manifest = json.loads(read("package.json"))
        self.assertEqual(manifest["name"], NAME)
        self.assertRegex(manifest["version"], r"^\d+\.\d+\.\d+$")
        self.assertEqual(manifest["unity"], "2019.4")
        self.assertTrue(manifest["displayName"] and manifest["description"])
        for sample in manifest["samples"]:
            self.assertTrue(os.path.isdir(os.path.join(PACKAGE, sample["path"])))
        for doc in ("README.md", "CHANGELOG.md", "LICENSE.md", "Documentation~/parlevo.md"):
            self.assertTrue(os.path.isfile(os.path.join(PACKAGE, doc)), doc)

    def test_every_asset_has_a_meta_with_its_own_guid(self):
        guids = {}
        for rel in assets():
            meta = os.path.join(PACKAGE, rel + ".meta")
            self.assertTrue(os.path.isfile(meta), rel)
            guid = re.search(r"^guid: ([0-9a-f]{32})$", read(rel + ".meta"), re.M)
            self.assertIsNotNone(guid, rel)
            self.assertNotIn(guid.group(1), guids, rel)
            guids[guid.group(1)] = rel
        for folder, _, files in os.walk(PACKAGE):
            for name in files:
                if name.endswith(".meta"):
                    target = os.path.join(folder, name[: -len(".meta")])
                    self.assertTrue(os.path.exists(target), target)

    def test_guids_derive_from_the_package_name(self):
        for folder, _, files in os.walk(PACKAGE):
            for name in files:
                if name.endswith(".meta"):
                    rel = os.path.relpath(os.path.join(folder, name[: -len(".meta")]), PACKAGE)
                    expected = hashlib.md5((NAME + "/" + rel).encode()).hexdigest()
                    self.assertIn("\nguid: %s\n" % expected, read(rel + ".meta"), rel)

    def test_assembly_definitions(self):
        runtime = json.loads(read("Runtime/Parlevo.Runtime.asmdef"))
        editor = json.loads(read("Editor/Parlevo.Editor.asmdef"))
        self.assertEqual(runtime["name"], "Parlevo.Runtime")
        self.assertEqual(editor["includePlatforms"], ["Editor"])
        self.assertEqual(editor["references"], ["Parlevo.Runtime"])

    def test_natives_are_linux_x86_64_only_and_one_bridge(self):
        found = []
        for rel in assets():
            self.assertFalse(rel.endswith(".bundle"), rel)
            if rel.endswith(".so"):
                found.append(os.path.basename(rel))
                self.assertEqual(os.path.dirname(rel), NATIVES)
                meta = read(rel + ".meta")
                platforms = re.findall(r"- first:\n\s+(.*)\n\s+second:\n\s+enabled: (\d)", meta)
                enabled = sorted(p for p, on in platforms if on == "1")
                self.assertEqual(enabled, ["Editor: Editor", "Standalone: Linux64"], rel)
                self.assertIn("OS: Linux", meta)
        self.assertEqual(sorted(found),
                         ["libparlevo-webkit.so", "libparlevo.so", "libparlevo_bridge.so"])

    def test_natives_are_stripped_and_their_debug_files_kept_apart(self):
        with tempfile.TemporaryDirectory() as unpacked:
            with tarfile.open(TARBALL) as tar:
                packed = [m for m in tar.getmembers() if m.name.endswith(".so")]
                tar.extractall(unpacked, members=packed)
            shipped = [os.path.join(unpacked, m.name) for m in packed]
            shipped += [os.path.join(PACKAGE, NATIVES, name)
                        for name in os.listdir(os.path.join(PACKAGE, NATIVES))
                        if name.endswith(".so")]
            self.assertEqual(len(shipped), 6)
            for native in shipped:
                sections = section_names(native)
                self.assertEqual([s for s in sections if s.startswith(".debug")], [], native)
                self.assertNotIn(".symtab", sections, native)
                link = debuglink(native)
                if link is None:
                    continue
                # A debug file that matches this very build, found by the link's name.
                self.assertEqual(link[0], os.path.basename(native) + ".debug")
                kept = os.path.join(DEBUG, link[0])
                with open(kept, "rb") as f:
                    self.assertEqual(binascii.crc32(f.read()), link[1], kept)
                self.assertIn(".debug_info", section_names(kept))
        for folder, _, files in os.walk(PACKAGE):
            self.assertEqual([f for f in files if f.endswith(".debug")], [], folder)

    def test_tarball_holds_the_package_under_package(self):
        with tarfile.open(TARBALL) as tar:
            names = {m.name.rstrip("/") for m in tar.getmembers()}
            manifest = json.load(tar.extractfile("package/package.json"))
        expected = {"package"}
        for folder, dirs, files in os.walk(PACKAGE):
            for name in dirs + files:
                rel = os.path.relpath(os.path.join(folder, name), PACKAGE)
                expected.add("package/" + rel)
        self.assertEqual(names, expected)
        self.assertTrue(TARBALL.endswith("%s-%s.tgz" % (NAME, manifest["version"])))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
