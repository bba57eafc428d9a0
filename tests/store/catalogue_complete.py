#!/usr/bin/env python3
"""The catalogue of texts is complete: lupdate, run on the sources into a copy of the catalogue,
changes nothing (no text was added, changed or removed in the code without the catalogue); every
text has a Chinese translation with the same placeholders as its English; and no English words
are left in the sources outside the catalogue's marks (Texts::tr, QT_TRANSLATE_NOOP) unless marked
untranslated().

Usage: catalogue_complete.py LUPDATE SOURCE_DIR"""
import difflib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

lupdate, source = sys.argv[1], Path(sys.argv[2])
catalogue = source / "translations" / "vantrel_zh_CN.ts"
failures = []

with tempfile.TemporaryDirectory() as scratch:
    copy = Path(scratch) / catalogue.name
    shutil.copy(catalogue, copy)
    # The options of the update_translations target, less -no-obsolete: a text gone from the code
    # shows as a change.
    subprocess.run([lupdate, "-silent", "-locations", "none", str(source / "src"), "-ts", str(copy)],
                   check=True)
    before, after = catalogue.read_text(encoding="utf-8"), copy.read_text(encoding="utf-8")
    if before != after:
        failures.append("lupdate changes the catalogue; run the target update_translations and translate:\n" +
                        "".join(difflib.unified_diff(before.splitlines(True), after.splitlines(True),
                                                     str(catalogue), "after lupdate")))

# Tokens enough to find the string literals outside comments, with what stands before each.
token = re.compile(r'//[^\n]*|/\*.*?\*/|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|\w+|\S', re.S)
literal = re.compile(r'(?:u8|u|U|L)?"')
# Two words, the second in lower case: English meant for a reader, not a key, a name or a format.
prose = re.compile(r"[A-Za-z]+[ ,;:]+[a-z]{2,}")
marks = {"tr", "translate", "QT_TRANSLATE_NOOP", "untranslated"}


def unmarked_english(path):
    text = path.read_text(encoding="utf-8")
    tokens = [(m.group(), m.start()) for m in token.finditer(text) if not m.group().startswith(("//", "/*"))]
    i = 0
    while i < len(tokens):
        if not literal.match(tokens[i][0]):
            i += 1
            continue
        end = i
        while end < len(tokens) and literal.match(tokens[end][0]):  # adjacent literals are one
            end += 1
        words = "".join(t[t.index('"') + 1:-1] for t, _ in tokens[i:end])
        before = [t for t, _ in tokens[max(0, i - 4):i]]
        marked = before[-2:-1] and before[-1] == "(" and before[-2] in marks
        # QT_TRANSLATE_NOOP("context", "text"), and bytes that initialise a char array.
        marked = marked or before[-4:-2] == ["QT_TRANSLATE_NOOP", "("] or before[-3:] == ["[", "]", "="]
        if not marked and prose.search(words) and before[-1:] != ["include"]:
            yield f"{path.relative_to(source)}:{text.count(chr(10), 0, tokens[i][1]) + 1}: {words[:70]!r}"
        i = end


for path in sorted((source / "src").rglob("*")):
    if path.suffix in (".cpp", ".h"):
        failures += [f"English outside the catalogue: {place}" for place in unmarked_english(path)]

placeholder = re.compile(r"%\d+")
for context in ElementTree.parse(catalogue).getroot().iter("context"):
    for message in context.iter("message"):
        text = message.findtext("source")
        translation = message.find("translation")
        if translation.get("type") or not translation.text:
            failures.append(f"no Chinese for {text!r}")
        elif sorted(placeholder.findall(text)) != sorted(placeholder.findall(translation.text)):
            failures.append(f"the placeholders differ: {text!r} -> {translation.text!r}")

print("\n".join(failures) if failures else "The catalogue is complete.")
sys.exit(1 if failures else 0)
