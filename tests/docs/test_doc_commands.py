#!/usr/bin/env python3
"""The README's and the user guide's commands run as written from the top of the repository,
and the guide names every item of vela5's menus beside the pop-up that holds it.

Commands are the lines of the ```sh blocks (a line ending in a backslash goes on), with
`build/vela5-script` standing for the program under test and `build` for its build folder; the
install runs into a scratch folder through DESTDIR. Menu items come from the
edition's menu resource; items that are numbers alone (ports, rates, sizes) are taken as
covered by the ranges the guide gives.

Usage: test_doc_commands.py VELA5_SCRIPT BUILD_DIR SOURCE_DIR
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

VELA5_SCRIPT, BUILD_DIR, SOURCE_DIR = sys.argv[1:4]
DOCS = [os.path.join(SOURCE_DIR, "README.md"), os.path.join(SOURCE_DIR, "docs", "user-guide.md")]
GUIDE = DOCS[1]
MENUS = os.path.join(SOURCE_DIR, "resources", "vela5", "menu_resources.cpp")
# Commands not run here: those that set up the machine and build (tools/run-demo and
# tools/run-tests run in CI on their own, tools/cross-test-armel there too), the steps of
# putting a cross-built program on a device, which reach another machine, GDAL's tools
# shown on the user's own map sheets and layers, and GPSBabel on the user's own tracks (the
# same conversions run on the program's tracks in tests/peers/test_gpx_peers.py).
OWN_RUNS = ("tools/run-demo", "tools/run-tests", "tools/run-bench", "tools/cross-test-armel",
            "cmake -S", "cmake --build", "DESTDIR=$PWD/stage", "gdalwarp ", "gdal_translate ",
            "ogr2ogr ", "gpsbabel ")


def shell_lines(path):
    with open(path, encoding="utf-8") as doc:
        text = doc.read()
    for block in re.findall(r"```sh\n(.*?)```", text, re.S):
        for line in block.replace("\\\n", " ").splitlines():
            command = line.split("  #")[0].strip()
            if command and not command.startswith("#"):
                yield command


def menu_items():
    """(pop-up text, item text) for every item of every pop-up of the menu resource, and the
    resource's texts that are no such item, which must be the bar's own."""
    with open(MENUS, encoding="utf-8") as source:
        text = source.read()
    arrays = dict(re.findall(r"MenuItem (\w+)\[\] = \{(.*?)\};", text, re.S))
    popups = {}  # array name -> its text in the menu above it
    for body in arrays.values():
        for label, array in re.findall(r'\{u"([^"]+)", 0, (\w+)\}', body):
            popups[array] = label
    entries = {array: re.findall(r'\{u"([^"]+)",', body) for array, body in arrays.items()}
    items = [(label, item) for array, label in popups.items() for item in entries.get(array, [])]
    others = collections.Counter(re.findall(r'u"([^"]*)"', text))
    others.subtract(item for _, item in items)
    return items, +others, [text for array in arrays.keys() - popups.keys()
                            for text in entries[array]]


def units(path):
    """The guide's paragraphs, list items and table rows, each as one line of text."""
    with open(path, encoding="utf-8") as doc:
        text = doc.read()
    for paragraph in re.split(r"\n\s*\n", text):
        for unit in re.split(r"\n(?=\s*(?:[-|]|\d+\.) )", paragraph):
            yield " ".join(unit.split())


class DocCommands(unittest.TestCase):
    def test_commands_run_as_written(self):
        scratch = tempfile.mkdtemp(prefix="doc-commands-")
        try:
            environment = dict(os.environ, DESTDIR=scratch)
            ran = 0
            for doc in DOCS:
                for command in shell_lines(doc):
                    if command.startswith(OWN_RUNS) or "ssh " in command:
                        continue
                    runnable = re.sub(r"(\.\./)*build/vela5-script", VELA5_SCRIPT, command)
                    runnable = re.sub(r"(?<![\w/.-])build(?=/|\s|$)", BUILD_DIR, runnable)
                    with self.subTest(doc=os.path.basename(doc), command=command):
                        run = subprocess.run(runnable, shell=True, cwd=SOURCE_DIR,
                                             env=environment, capture_output=True, text=True,
                                             timeout=120)
                        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                        ran += 1
            self.assertGreater(ran, 0, "no command was found to run")
        finally:
            shutil.rmtree(scratch)

    def test_the_guide_names_every_menu_item_beside_its_pop_up(self):
        texts = [unit.lower() for unit in units(GUIDE)]
        items, others, bar = menu_items()
        # Every text of the resource is an item of a pop-up or of the bar, so that a pattern
        # that stops matching cannot leave items unchecked.
        self.assertTrue(items and bar, "no menu items were found")
        self.assertEqual(sorted(others.elements()), sorted(bar), "texts of no menu found")
        for popup, item in items:
            if re.fullmatch(r"[0-9]+", item):
                continue
            with self.subTest(popup=popup, item=item):
                word = re.compile(r"(?<![\w])" + re.escape(item.lower()) + r"(?![\w])")
                self.assertTrue(any(popup.lower() in unit and word.search(unit)
                                    for unit in texts), f"{popup} > {item}")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
