"""Compiles the package's sample and every C# example of its manuals, with Mono's mcs,
beside assemblies that declare the root namespaces Facebook and Twitter and a game
namespace of its own, as a real project may hold them.

Usage: check_examples.py MCS MANAGED_DIR SAMPLE_DIR DOCUMENT...
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

MCS, MANAGED, SAMPLE = sys.argv[1:4]
DOCUMENTS = sys.argv[4:]
REFERENCES = ["UnityEngine.dll", "Parlevo.Runtime.dll", "FacebookSdk.dll", "TwitterSdk.dll",
              "MyGame.dll"]
BLOCK = re.compile(r"^```csharp\n(.*?)^```$", re.M | re.S)


def compile_sources(sources):
    """mcs's diagnostics, or None when the sources compile without a warning."""
    with tempfile.TemporaryDirectory() as out:
        result = subprocess.run(
            [MCS, "-nologo", "-langversion:7.2", "-warnaserror", "-target:library",
             "-out:" + os.path.join(out, "Examples.dll")]
            + ["-r:" + os.path.join(MANAGED, r) for r in REFERENCES] + sources,
            capture_output=True, text=True)
    return None if result.returncode == 0 else result.stdout + result.stderr


class Examples(unittest.TestCase):
    def test_sample(self):
        sources = sorted(glob.glob(os.path.join(SAMPLE, "*", "*.cs")))
        self.assertTrue(sources)
        self.assertIsNone(compile_sources(sources))

    def test_every_example_of_the_manuals(self):
        for document in DOCUMENTS:
            with open(document, encoding="utf-8") as f:
                blocks = BLOCK.findall(f.read())
            self.assertTrue(blocks, document)
            for number, block in enumerate(blocks, 1):
                with self.subTest(document=document, block=number):
                    with tempfile.TemporaryDirectory() as folder:
                        source = os.path.join(folder, "Example%d.cs" % number)
                        with open(source, "w", encoding="utf-8") as f:
                            f.write(block)
                        self.assertIsNone(compile_sources([source]))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
