#!/usr/bin/env python3
"""Fills the Chinese side of translations/tramlex_zh_CN.ts from translations/zh_CN.tsv.

Run after lupdate has added new source texts:
    /usr/lib/qt6/bin/lupdate src resources -locations none -no-obsolete -ts translations/tramlex_zh_CN.ts
    python3 scripts/fill-translations.py
The table has one text per line: source<TAB>Chinese, or context<TAB>source<TAB>Chinese
where one English text has different Chinese texts by context or comment
(the comment goes after the source as "source|comment").
"""
import html
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

root = pathlib.Path(__file__).resolve().parent.parent
ts_path = root / "translations" / "tramlex_zh_CN.ts"
table_path = root / "translations" / "zh_CN.tsv"

plain, by_context = {}, {}
for line in table_path.read_text(encoding="utf-8").splitlines():
    if not line.strip() or line.startswith("#"):
        continue
    parts = line.split("\t")
    if len(parts) == 2:
        plain[parts[0]] = parts[1]
    elif len(parts) == 3:
        by_context[(parts[0], parts[1])] = parts[2]
    else:
        sys.exit(f"bad line in {table_path.name}: {line!r}")

tree = ET.parse(ts_path)
missing = []
for context in tree.getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        source = message.findtext("source")
        comment = message.findtext("comment")
        key = source + ("|" + comment if comment else "")
        text = by_context.get((name, key), by_context.get((name, source), plain.get(key, plain.get(source))))
        translation = message.find("translation")
        if text is None:
            missing.append(f"{name}: {key}")
            continue
        translation.text = text
        translation.attrib.pop("type", None)

tree.write(ts_path, encoding="utf-8", xml_declaration=True)
# lupdate writes <!DOCTYPE TS>; keep the file as lupdate would.
content = ts_path.read_text(encoding="utf-8")
content = content.replace("<?xml version='1.0' encoding='utf-8'?>", '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>', 1)
ts_path.write_text(content + ("" if content.endswith("\n") else "\n"), encoding="utf-8")
if missing:
    print("no Chinese text yet for:\n  " + "\n  ".join(missing))
    sys.exit(1)
