#!/usr/bin/env python3
"""Builds the content database and the English translation files.

Outputs (paths relative to the repository root):
  assets/data/nuravel.sqlite3            tables chapters, quran_uthmani,
                                         quran_en_transliteration, kalma, zakat
  assets/quran/en_translation_<n>.json   {"source": "...", "verse": {"verse_1": "...", ...}}
                                         for chapters 1 to 114

The Quran text, its English translation and its Latin transliteration come
from the LaTeX package "quran" (files qurantext-uthmani.def,
qurantext-en.translation.def and qurantext-en.transliteration.def), which
Debian ships in texlive-lang-arabic. Chapter metadata and the kalimas are
written out in scripts/content_metadata.py. Sources and licences are listed
in assets/README.md.

Usage (any one source):
  scripts/build_content_db.py                      # installed texlive-lang-arabic
  scripts/build_content_db.py --deb texlive-lang-arabic_*.deb
                                                   # a package from `apt-get download`
  scripts/build_content_db.py --source DIR         # a folder with the .def files

Python 3 standard library only. The outputs are written to temporary names
and renamed into place when complete, and are the same bytes on every run.
"""

import argparse
import io
import json
import lzma
import os
import re
import sqlite3
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_metadata import CHAPTERS, KALIMAS  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INSTALLED = "/usr/share/texlive/texmf-dist/tex/latex/quran"
PACKAGE_DIR = "usr/share/texlive/texmf-dist/tex/latex/quran/"

UTHMANI = "qurantext-uthmani.def"
TRANSLATION = "qurantext-en.translation.def"
TRANSLITERATION = "qurantext-en.transliteration.def"

TOTAL_VERSES = 6236

# Tanzil's terms ask for its notice in every file holding a substantial
# part of the text: it is kept in the database (table notice) and in each
# translation file (member "source", which the readers ignore).
TANZIL_TEXT_NOTICE = (
    "Quran text: Tanzil Quran Text (Uthmani), Copyright (C) Tanzil Project, "
    "License: Creative Commons Attribution 3.0. Permission is granted to copy and "
    "distribute verbatim copies of this text, but changing it is not allowed. This "
    "Quran text can be used in any website or application, provided that its source "
    "(Tanzil Project) is clearly indicated, and a link is made to https://tanzil.net "
    "to enable users to keep track of changes. Taken from the LaTeX package quran "
    "(LPPL 1.3c) by Seiied-Mohammad-Javad Razavian."
)
TANZIL_TRANSLITERATION_NOTICE = (
    "Transliteration: Tanzil Project (https://tanzil.net), from the LaTeX package "
    "quran (LPPL 1.3c) by Seiied-Mohammad-Javad Razavian."
)
TRANSLATION_SOURCE = (
    "English translation by Ahmed Ali, as distributed by the Tanzil Project "
    "(https://tanzil.net), from the LaTeX package quran (LPPL 1.3c)."
)

# The 18 amount columns of a zakat record, in table order. The table ships
# with its first 22 columns; the zakat tool adds its later columns itself.
ZAKAT_AMOUNTS = [
    "cash_in_hands", "cash_in_bank_accounts", "cash_in_business_accounts",
    "gold_value", "silver_value", "precious_stones", "zakat_properties",
    "rent_income", "shares_mutual_funds", "other_investments",
    "loan_to_family_friends", "pension_income", "other_assets",
    "car_payment", "loan_payment", "home_payment", "credit_card_payment",
    "debt_to_family_others",
]


class SourceError(Exception):
    pass


# ---------------------------------------------------------------- sources

def read_deb_member(deb_path, names):
    """Returns {name: text} for the package files `names` inside a .deb
    (an ar archive holding data.tar.xz/.gz/.zst)."""
    with open(deb_path, "rb") as f:
        if f.read(8) != b"!<arch>\n":
            raise SourceError(f"{deb_path}: not a Debian package")
        while True:
            header = f.read(60)
            if len(header) < 60:
                raise SourceError(f"{deb_path}: no data archive")
            member = header[:16].decode().strip().rstrip("/")
            size = int(header[48:58].decode().strip())
            data = f.read(size)
            if size % 2:
                f.read(1)
            if member.startswith("data.tar"):
                break
    if member.endswith(".xz"):
        data = lzma.decompress(data)
    elif member.endswith(".gz"):
        import gzip
        data = gzip.decompress(data)
    elif not member.endswith(".tar"):
        raise SourceError(f"{deb_path}: {member} is not a supported archive")
    found = {}
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        for info in tar:
            base = info.name.lstrip("./")
            if base.startswith(PACKAGE_DIR) and base[len(PACKAGE_DIR):] in names:
                found[base[len(PACKAGE_DIR):]] = tar.extractfile(info).read().decode("utf-8")
    missing = [n for n in names if n not in found]
    if missing:
        raise SourceError(f"{deb_path}: missing {', '.join(missing)}")
    return found


def read_folder(folder, names):
    found = {}
    for name in names:
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            raise SourceError(f"{path}: not found (install texlive-lang-arabic, or pass --deb/--source)")
        with open(path, encoding="utf-8") as f:
            found[name] = f.read()
    return found


# ---------------------------------------------------------------- parsing

ROMAN = {"i": 1, "v": 5, "x": 10, "l": 50, "c": 100, "d": 500, "m": 1000}


def roman_to_int(text):
    total = 0
    for i, ch in enumerate(text):
        value = ROMAN[ch]
        if i + 1 < len(text) and ROMAN[text[i + 1]] > value:
            total -= value
        else:
            total += value
    return total


ARABIC_DIGITS = str.maketrans("٠١٢٣٤٥٦٧٨٩", "0123456789")
DEFINITION = re.compile(r"^\\qt@newcmd\\(?:qurantext|qurantrans@en|qurantrans@lt)@([ivxlcdm]+)\{(.*)\}\s*$")
NUMBER = re.compile(r"\\qt@no\{(?:﴿([٠-٩]+)﴾|\(([0-9]+)\))\}$")
BASMALAH = re.compile(r"^\\basmalah(?:en|lt)? ?")
# Typographic markup of the transliteration: \q@u{..} underline (long
# vowels and emphatic letters), \q@b{..} bold, \q@i{..} italic, \emph{..}.
MARKUP = re.compile(r"\\(?:q@[bui]|emph)\{([^{}]*)\}")


def plain_english(text):
    text = text.replace("``", '"').replace("''", '"').replace("`", "'")
    return text.replace("--", "\u2013")


def plain_transliteration(text):
    while True:
        stripped = MARKUP.sub(r"\1", text)
        if stripped == text:
            return text
        text = stripped


def parse_verses(name, source, clean):
    """Returns the verse texts in global order (index 0 is 1:1) with the
    verse number each definition carries."""
    verses = {}
    for line_no, line in enumerate(source.splitlines(), 1):
        if not line.startswith("\\qt@newcmd"):
            continue
        m = DEFINITION.match(line)
        if not m:
            raise SourceError(f"{name}:{line_no}: unexpected definition")
        index = roman_to_int(m.group(1))
        body = m.group(2)
        n = NUMBER.search(body)
        if not n:
            raise SourceError(f"{name}:{line_no}: no verse number")
        aya = int((n.group(1) or "").translate(ARABIC_DIGITS) or n.group(2))
        body = BASMALAH.sub("", body[: n.start()])
        text = clean(body).strip()
        if not text or "\\" in text or "{" in text or "}" in text:
            raise SourceError(f"{name}:{line_no}: leftover markup or empty verse: {text!r}")
        if index in verses:
            raise SourceError(f"{name}:{line_no}: verse {index} defined twice")
        verses[index] = (aya, text)
    if sorted(verses) != list(range(1, TOTAL_VERSES + 1)):
        raise SourceError(f"{name}: expected verses 1..{TOTAL_VERSES}, found {len(verses)}")
    return [verses[i] for i in range(1, TOTAL_VERSES + 1)]


def split_chapters(name, verses):
    """Splits the global verse list into chapters by the verse counts of the
    metadata, checking each verse number against its place."""
    chapters = []
    pos = 0
    for sura, meta in enumerate(CHAPTERS, 1):
        count = meta[3]
        rows = verses[pos: pos + count]
        for aya, (found, _) in enumerate(rows, 1):
            if found != aya:
                raise SourceError(f"{name}: {sura}:{aya} carries number {found}")
        chapters.append([text for _, text in rows])
        pos += count
    return chapters


# ---------------------------------------------------------------- writing

def write_database(path, uthmani, transliteration):
    tmp = path + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.execute("PRAGMA page_size = 4096")
    db.execute("PRAGMA journal_mode = DELETE")
    db.executescript(
        """
        CREATE TABLE chapters (
            sura INTEGER PRIMARY KEY,
            name_arabic TEXT NOT NULL,
            name_transliteration TEXT NOT NULL,
            sura_meaning TEXT NOT NULL,
            aya_count INTEGER NOT NULL,
            revelation_place TEXT NOT NULL
        );
        CREATE TABLE quran_uthmani (
            id INTEGER PRIMARY KEY,
            sura INTEGER NOT NULL,
            aya INTEGER NOT NULL,
            text TEXT NOT NULL
        );
        CREATE INDEX quran_uthmani_sura ON quran_uthmani (sura, aya);
        CREATE TABLE quran_en_transliteration (
            id INTEGER PRIMARY KEY,
            sura INTEGER NOT NULL,
            aya INTEGER NOT NULL,
            text TEXT NOT NULL
        );
        CREATE INDEX quran_en_transliteration_sura ON quran_en_transliteration (sura, aya);
        CREATE TABLE notice (
            subject TEXT PRIMARY KEY,
            text TEXT NOT NULL
        );
        CREATE TABLE kalma (
            kalma_id INTEGER PRIMARY KEY,
            kalma_title TEXT NOT NULL,
            kalma_name_ar TEXT NOT NULL,
            kalma_name_en TEXT NOT NULL,
            kalma_meaning_en TEXT NOT NULL
        );
        """
    )
    amounts = ",\n".join(f"            {c} TEXT" for c in ZAKAT_AMOUNTS)
    db.execute(
        "CREATE TABLE zakat (\n"
        "            zakat_id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "            zakat_amount TEXT,\n"
        "            total_assets TEXT,\n"
        f"{amounts},\n"
        "            time_stamp TEXT\n"
        "        )"
    )
    with db:
        db.executemany(
            "INSERT INTO chapters VALUES (?, ?, ?, ?, ?, ?)",
            [(i, *meta) for i, meta in enumerate(CHAPTERS, 1)],
        )
        for table, chapters in (("quran_uthmani", uthmani), ("quran_en_transliteration", transliteration)):
            db.executemany(
                f"INSERT INTO {table} (sura, aya, text) VALUES (?, ?, ?)",
                [(s, a, text) for s, verses in enumerate(chapters, 1) for a, text in enumerate(verses, 1)],
            )
        db.executemany(
            "INSERT INTO notice VALUES (?, ?)",
            [("quran_uthmani", TANZIL_TEXT_NOTICE), ("quran_en_transliteration", TANZIL_TRANSLITERATION_NOTICE)],
        )
        db.executemany(
            "INSERT INTO kalma VALUES (?, ?, ?, ?, ?)",
            [(i, *k) for i, k in enumerate(KALIMAS, 1)],
        )
    db.execute("VACUUM")
    db.close()
    os.replace(tmp, path)


def write_translation(path, verses):
    doc = {"source": TRANSLATION_SOURCE, "verse": {f"verse_{i}": text for i, text in enumerate(verses, 1)}}
    data = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".en_translation_")
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(data)
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--deb", help="texlive-lang-arabic .deb file")
    group.add_argument("--source", help="folder holding the quran package's .def files")
    parser.add_argument("--out", default=REPO, help="repository root to write assets/ into")
    args = parser.parse_args()

    if len(CHAPTERS) != 114 or sum(c[3] for c in CHAPTERS) != TOTAL_VERSES:
        sys.exit("build_content_db: chapter metadata does not add up to 114 chapters and 6236 verses")
    names = [UTHMANI, TRANSLATION, TRANSLITERATION]
    try:
        files = read_deb_member(args.deb, names) if args.deb else read_folder(args.source or INSTALLED, names)
        uthmani = split_chapters(UTHMANI, parse_verses(UTHMANI, files[UTHMANI], lambda t: t))
        english = split_chapters(TRANSLATION, parse_verses(TRANSLATION, files[TRANSLATION], plain_english))
        latin = split_chapters(
            TRANSLITERATION, parse_verses(TRANSLITERATION, files[TRANSLITERATION], plain_transliteration))
    except (SourceError, OSError) as e:
        sys.exit(f"build_content_db: {e}")

    data_dir = os.path.join(args.out, "assets", "data")
    quran_dir = os.path.join(args.out, "assets", "quran")
    os.makedirs(data_dir, exist_ok=True)
    os.makedirs(quran_dir, exist_ok=True)
    write_database(os.path.join(data_dir, "nuravel.sqlite3"), uthmani, latin)
    for sura, verses in enumerate(english, 1):
        write_translation(os.path.join(quran_dir, f"en_translation_{sura}.json"), verses)
    print(f"build_content_db: {len(CHAPTERS)} chapters, {TOTAL_VERSES} verses, {len(KALIMAS)} kalimas")


if __name__ == "__main__":
    main()
