#!/usr/bin/env python3
"""Writes the content assets of the supplications, the Ramadan greetings, the
99 names and the Inter font.

Outputs (paths relative to the repository root):
  assets/data/dua_en.json, dua_de.json, dua_fr.json, dua_ur.json, dua_bn-BD.json
      {"response": {"data": [{"id": n, "title": "...", "duas": [{"arabic": ...,
      "transliteration": ..., "meaning": ...}]}]}}
  assets/data/Wishes.json          {"Wishes": ["...", ...]}
  assets/data/allahNames.plist     one <dict> per name: title, meaning, arabic
  assets/fonts/Inter-Regular.otf, Inter-Medium.otf, Inter-OFL.txt

Sources (fetched with `apt-get download` into a temporary folder, unpacked
with `dpkg-deb -x`, removed afterwards):
  texlive-lang-arabic   Tanzil Arabic text, English/German/French translations,
                        English transliteration (scripts/tanzil_text.py)
  texlive-lang-other    Tanzil Urdu and Bengali translations
  monajat-data          hadith supplications (English, Arabic), GPL-2+
  fonts-inter           Inter, OFL-1.1
The themes, titles, greetings and names are in scripts/content_texts.py.

    python3 scripts/make_content.py [--deb FILE.deb ...]

With --deb the given packages are used instead of downloading. The outputs
are the same bytes on every run.
"""

import argparse
import html
import json
import os
import re
import shutil
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tanzil_text  # noqa: E402
from content_texts import DUA_THEMES, MONAJAT_TRANSLITERATIONS, NAMES, SUNNAH_TITLE, WISHES  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGES = ["texlive-lang-arabic", "texlive-lang-other", "monajat-data", "fonts-inter"]
MONAJAT_DB = "usr/share/monajat/data.db"
INTER = "usr/share/fonts/opentype/inter/"
INTER_COPYRIGHT = "usr/share/doc/fonts-inter/copyright"

TRANSLATIONS = {
    "en": tanzil_text.EN_TRANSLATION,
    "de": tanzil_text.DE_TRANSLATION,
    "fr": tanzil_text.FR_TRANSLATION,
    "ur": tanzil_text.UR_TRANSLATION,
    "bn-BD": tanzil_text.BN_TRANSLATION,
}
ARABIC_DIGITS = str.maketrans("0123456789", "٠١٢٣٤٥٦٧٨٩")


def write(path, data):
    path = os.path.join(REPO, path)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def as_json(value):
    return (json.dumps(value, ensure_ascii=False, indent=2) + "\n").encode("utf-8")


def markup(text):
    # The Arabic and transliteration fields are read as marked-up text.
    return html.escape(text, quote=False)


def quran_duas(arabic, transliteration, meaning, verses):
    duas = []
    for sura, first, last in verses:
        ayat = range(first, last + 1)
        reference = f"{sura}:{first}" if first == last else f"{sura}:{first}–{last}"
        duas.append({
            "arabic": " ".join(markup(arabic[(sura, a)]) + " ﴿" + str(a).translate(ARABIC_DIGITS) + "﴾"
                               for a in ayat),
            "transliteration": " ".join(markup(transliteration[(sura, a)]) for a in ayat),
            "meaning": " ".join(meaning[(sura, a)] for a in ayat) + f" ({reference})",
        })
    return duas


def one_line(text):
    return re.sub(r"\s+", " ", text.replace("\u2212", "-")).strip()


def sunnah_duas(db_path):
    db = sqlite3.connect(db_path)
    arabic = {i: t for i, t in db.execute("SELECT id, text FROM monajat WHERE lang = 'ar'")}
    rows = list(db.execute("SELECT id, text FROM monajat WHERE lang = 'en' ORDER BY rowid"))
    db.close()
    if len(rows) != 17:
        raise SystemExit(f"monajat-data: expected 17 English supplications, found {len(rows)}")
    found = {i for i, _ in rows} & MONAJAT_TRANSLITERATIONS
    if found != MONAJAT_TRANSLITERATIONS:
        raise SystemExit("monajat-data: transliterated entries changed")
    duas = []
    for ident, text in rows:
        text = one_line(text)
        transliterated = ident in MONAJAT_TRANSLITERATIONS
        duas.append({
            "arabic": markup(one_line(arabic[ident])),
            "transliteration": markup(text) if transliterated else "",
            "meaning": "" if transliterated else text,
        })
    return duas


def dua_files(pkgs):
    arabic = tanzil_text.read(pkgs, tanzil_text.UTHMANI)
    transliteration = tanzil_text.read(pkgs, tanzil_text.EN_TRANSLITERATION)
    sunnah = sunnah_duas(pkgs.path(MONAJAT_DB))
    for code, source in TRANSLATIONS.items():
        meaning = tanzil_text.read(pkgs, source)
        data = []
        for number, (titles, verses) in enumerate(DUA_THEMES, 1):
            data.append({"id": number, "title": titles[code],
                         "duas": quran_duas(arabic, transliteration, meaning, verses)})
        if code == "en":
            data.append({"id": len(DUA_THEMES) + 1, "title": SUNNAH_TITLE, "duas": sunnah})
        write(f"assets/data/dua_{code}.json", as_json({"response": {"data": data}}))


def wishes_file():
    write("assets/data/Wishes.json", as_json({"Wishes": WISHES}))


def plist_text(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def names_file():
    if len(NAMES) != 99 or len({n[0] for n in NAMES}) != 99 or len({n[1] for n in NAMES}) != 99:
        raise SystemExit("names: expected 99 distinct names")
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<array>"]
    for arabic, title, meaning in NAMES:
        lines += ["\t<dict>",
                  f"\t\t<key>title</key>\n\t\t<string>{plist_text(title)}</string>",
                  f"\t\t<key>meaning</key>\n\t\t<string>{plist_text(meaning)}</string>",
                  f"\t\t<key>arabic</key>\n\t\t<string>{plist_text(arabic)}</string>",
                  "\t</dict>"]
    lines += ["</array>", "</plist>", ""]
    write("assets/data/allahNames.plist", "\n".join(lines).encode("utf-8"))


def inter_files(pkgs):
    for name in ("Inter-Regular.otf", "Inter-Medium.otf"):
        with open(pkgs.path(INTER + name), "rb") as f:
            write(f"assets/fonts/{name}", f.read())
    with open(pkgs.path(INTER_COPYRIGHT), encoding="utf-8") as f:
        copyright_text = f.read()
    start = copyright_text.index("License: OFL-1.1\n")
    end = copyright_text.find("\nLicense: ", start + 1)
    body = copyright_text[start:end if end > 0 else None].splitlines()[1:]
    licence = "\n".join("" if line.strip() == "." else line[1:] for line in body).rstrip() + "\n"
    header = "Copyright 2016-2022 The Inter Project Authors (https://github.com/rsms/inter)\n\n" \
             "This Font Software is licensed under the SIL Open Font License, Version 1.1.\n\n"
    write("assets/fonts/Inter-OFL.txt", (header + licence).encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--deb", action="append", default=[], help="use this package file")
    args = parser.parse_args()
    if shutil.which("dpkg-deb") is None:
        raise SystemExit("dpkg-deb is needed")
    names = [] if args.deb else PACKAGES
    with tanzil_text.Packages(names, debs=[os.path.abspath(d) for d in args.deb]) as pkgs:
        dua_files(pkgs)
        names_file()
        wishes_file()
        inter_files(pkgs)


if __name__ == "__main__":
    main()
