"""Checks the assembled Unity package and its tarball as the Package Manager reads them.

Usage: check_package.py PACKAGE_DIR TARBALL
"""
import json
import os
import re
import sys
import tarfile
import unittest

PACKAGE, TARBALL = sys.argv[1], sys.argv[2]
NATIVES = "Runtime/Plugins/Linux/x86_64"


def assets():
    """Every file and folder Unity imports: all but the "~" folders and the metas."""
    for folder, dirs, files in os.walk(PACKAGE):
        dirs[:] = [d for d in dirs if not d.endswith("~")]
        for name in dirs + files:
            if not name.endswith(".meta"):
                yield os.path.relpath(os.path.join(folder, name), PACKAGE)


def read(rel):
    with open(os.path.join(PACKAGE, rel), encoding="utf-8") as f:
        return f.read()


class Package(unittest.TestCase):
    def test_manifest(self):
        manifest = json.loads(read("package.json"))
        self.assertEqual(manifest["name"], "com.parlevo.unity")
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
        self.assertTrue(TARBALL.endswith("com.parlevo.unity-%s.tgz" % manifest["version"]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
