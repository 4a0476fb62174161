"""Reads the Tanzil Quran texts that Debian ships in the LaTeX packages
"quran" (texlive-lang-arabic) and "quran-ur"/"quran-bn" (texlive-lang-other).

Each text is one .def file that defines one macro per verse, numbered through
the whole Quran in Roman numerals, each ending with its verse number. This
module fetches the packages with `apt-get download`, unpacks them with
`dpkg-deb -x`, and turns a .def file into {(sura, aya): text}.

    import tanzil_text
    with tanzil_text.Packages(["texlive-lang-arabic"]) as pkgs:
        arabic = tanzil_text.read(pkgs, tanzil_text.UTHMANI)
        print(arabic[(1, 1)])

Texts (file names inside the packages):
  UTHMANI             Arabic, Uthmani script
  EN_TRANSLATION      English, Ahmed Ali
  EN_TRANSLITERATION  English transliteration (markup removed)
  DE_TRANSLATION      German          FR_TRANSLATION   French
  UR_TRANSLATION      Urdu, Ahmed Ali BN_TRANSLATION   Bengali, Zohurul Hoque

Python 3 standard library only (plus apt-get and dpkg-deb on the PATH).
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content_metadata import CHAPTERS  # noqa: E402
# The verse-file grammar is the content database's; this reader adds the other languages.
from build_content_db import ARABIC_DIGITS, BASMALAH, MARKUP, NUMBER, roman_to_int  # noqa: E402

TEX = "usr/share/texlive/texmf-dist/tex/latex/"
UTHMANI = TEX + "quran/qurantext-uthmani.def"
EN_TRANSLATION = TEX + "quran/qurantext-en.translation.def"
EN_TRANSLITERATION = TEX + "quran/qurantext-en.transliteration.def"
DE_TRANSLATION = TEX + "quran/qurantext-de.translation.def"
FR_TRANSLATION = TEX + "quran/qurantext-fr.translation.def"
UR_TRANSLATION = TEX + "quran-ur/qurantext-uri.translation.def"
BN_TRANSLATION = TEX + "quran-bn/qurantext-bni.translation.def"

TOTAL_VERSES = 6236


class TanzilError(Exception):
    pass


class Packages:
    """Downloads and unpacks Debian packages into a temporary folder that is
    removed on exit. `root` is the unpacked tree."""

    def __init__(self, names, debs=None):
        self.names = list(names)
        self.debs = list(debs or [])
        self.tmp = None
        self.root = None

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="sumavel-debs-")
        self.root = os.path.join(self.tmp, "root")
        os.makedirs(self.root)
        debs = list(self.debs)
        if self.names:
            subprocess.run(["apt-get", "download", "-q"] + self.names, cwd=self.tmp, check=True,
                           stdout=subprocess.DEVNULL)
            debs += sorted(glob.glob(os.path.join(self.tmp, "*.deb")))
        for deb in debs:
            subprocess.run(["dpkg-deb", "-x", deb, self.root], check=True)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def path(self, relative):
        return os.path.join(self.root, relative)


DEFINITION = re.compile(r"^\\qt@newcmd\\(?:qurantext|qurantrans@[a-z]+)@([ivxlcdm]+)\{(.*)\}%?\s*$")


def _clean(text):
    # Typographic markup (underline/bold/italic of the transliteration) goes;
    # TeX quotes and dashes become plain characters (as in the content
    # database and the translation files of the app).
    while True:
        stripped = MARKUP.sub(r"\1", text)
        if stripped == text:
            break
        text = stripped
    text = text.replace("``", '"').replace("''", '"').replace("`", "'")
    return text.replace("--", "\u2013").strip()


def parse(source, name="text"):
    """{(sura, aya): text} of a .def file's contents."""
    verses = {}
    for line_no, line in enumerate(source.splitlines(), 1):
        if not line.startswith("\\qt@newcmd"):
            continue
        m = DEFINITION.match(line)
        if not m:
            raise TanzilError(f"{name}:{line_no}: unexpected definition")
        body = m.group(2)
        n = NUMBER.search(body)
        if not n:
            raise TanzilError(f"{name}:{line_no}: no verse number")
        aya = int((n.group(1) or "").translate(ARABIC_DIGITS) or n.group(2))
        text = _clean(BASMALAH.sub("", body[: n.start()]))
        if not text or "\\" in text:
            raise TanzilError(f"{name}:{line_no}: leftover markup or empty verse")
        verses[roman_to_int(m.group(1))] = (aya, text)
    if sorted(verses) != list(range(1, TOTAL_VERSES + 1)):
        raise TanzilError(f"{name}: expected verses 1..{TOTAL_VERSES}, found {len(verses)}")
    result = {}
    index = 1
    for sura, meta in enumerate(CHAPTERS, 1):
        for aya in range(1, meta[3] + 1):
            found, text = verses[index]
            if found != aya:
                raise TanzilError(f"{name}: {sura}:{aya} carries number {found}")
            result[(sura, aya)] = text
            index += 1
    return result


def read(packages, relative):
    """{(sura, aya): text} of one text inside unpacked packages."""
    path = packages.path(relative)
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), os.path.basename(path))
