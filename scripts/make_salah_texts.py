#!/usr/bin/env python3
"""Writes assets/data/salah_texts.json, the recited texts of the salah guide.

Each entry has "arabic", "transliteration", "translation" and "source":
  opening    the opening supplication (Dua al-Istiftah)      traditional text
  fatihah    Al-Fatihah 1:1-7, the transliteration ending "Ameen."   Tanzil
  ikhlas     Al-Ikhlas 112:1-4                                Tanzil
  tashahhud  the Tashahhud                                    traditional text
  salawat    the Salawat (Ibrahimiyyah)                       monajat-data #5880
  closing    the supplication before the salam                monajat-data #790
  qunoot     the Qunoot of Witr                               traditional text

Sources:
  - texlive-lang-arabic: the LaTeX package "quran" with Tanzil's Uthmani text,
    its English transliteration and Ahmed Ali's translation (read with the
    parser of scripts/build_content_db.py);
  - monajat-data: data.db, a SQLite file of supplications with their
    references, in Arabic and English.
Both .deb files are fetched with `apt-get download` into a temporary folder
and unpacked with `dpkg-deb -x` (or given with --texlive-deb/--monajat-deb).
Texts not found in either package are standard wordings transcribed below,
each checked word by word against the Arabic. The output has a fixed key
order and is the same bytes on every run.

Usage: scripts/make_salah_texts.py [--texlive-deb FILE] [--monajat-deb FILE]
"""

import argparse
import glob
import json
import os
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_content_db as tanzil  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(REPO, "assets", "data", "salah_texts.json")

FATIHAH = range(1, 8)             # global verse numbers of 1:1..1:7
IKHLAS = range(6222, 6226)        # global verse numbers of 112:1..112:4
SALAWAT_ID = "5880"
CLOSING_ID = "790"

TANZIL_SOURCE = ("Tanzil Quran text and English transliteration, translation by Ahmed Ali "
                 "(Debian texlive-lang-arabic, LaTeX package quran)")
MONAJAT_SOURCE = "Debian monajat-data, entry #{}"
TRADITIONAL = "traditional text, transcribed for this project"

OPENING = {
    "arabic": "سُبْحَانَكَ اللَّهُمَّ وَبِحَمْدِكَ، وَتَبَارَكَ اسْمُكَ، وَتَعَالَى جَدُّكَ، وَلَا إِلَٰهَ غَيْرُكَ",
    "transliteration": "Subhanaka Allahumma wa bihamdika, wa tabarakasmuka, wa ta\u2019ala jadduka, "
                       "wa la ilaha ghairuk",
    "translation": "Glory be to You, O Allah, and all praise is Yours. Blessed is Your name and exalted "
                   "is Your majesty, and there is no god but You.",
}

TASHAHHUD = {
    "arabic": "التَّحِيَّاتُ لِلَّهِ وَالصَّلَوَاتُ وَالطَّيِّبَاتُ، السَّلَامُ عَلَيْكَ أَيُّهَا النَّبِيُّ "
              "وَرَحْمَةُ اللَّهِ وَبَرَكَاتُهُ، السَّلَامُ عَلَيْنَا وَعَلَى عِبَادِ اللَّهِ الصَّالِحِينَ، "
              "أَشْهَدُ أَنْ لَا إِلَٰهَ إِلَّا اللَّهُ، وَأَشْهَدُ أَنَّ مُحَمَّدًا عَبْدُهُ وَرَسُولُهُ",
    "transliteration": "At-tahiyyatu lillahi was-salawatu wat-tayyibatu. As-salamu 'alaika ayyuhan-nabiyyu "
                       "wa rahmatullahi wa barakatuhu. As-salamu 'alaina wa 'ala 'ibadillahis-salihin. "
                       "Ash-hadu alla ilaha illallah, wa ash-hadu anna Muhammadan 'abduhu wa rasuluhu.",
    "translation": "All greetings, prayers and good things are for Allah. Peace be upon you, O Prophet, "
                   "and the mercy of Allah and His blessings. Peace be upon us and upon the righteous "
                   "servants of Allah. I bear witness that there is no god but Allah, and I bear witness "
                   "that Muhammad is His servant and His messenger.",
}

QUNOOT = {
    "arabic": "اللَّهُمَّ اهْدِنِي فِيمَنْ هَدَيْتَ، وَعَافِنِي فِيمَنْ عَافَيْتَ، وَتَوَلَّنِي فِيمَنْ تَوَلَّيْتَ، "
              "وَبَارِكْ لِي فِيمَا أَعْطَيْتَ، وَقِنِي شَرَّ مَا قَضَيْتَ، فَإِنَّكَ تَقْضِي وَلَا يُقْضَى عَلَيْكَ، "
              "وَإِنَّهُ لَا يَذِلُّ مَنْ وَالَيْتَ، تَبَارَكْتَ رَبَّنَا وَتَعَالَيْتَ",
    "transliteration": "Allahummahdini fiman hadait, wa 'afini fiman 'afait, wa tawallani fiman tawallait, "
                       "wa barik li fima a'tait, wa qini sharra ma qadait, fa innaka taqdi wa la yuqda "
                       "'alaik, wa innahu la yadhillu man walait, tabarakta Rabbana wa ta'alait.",
    "translation": "O Allah, guide me among those You have guided, grant me well-being among those You "
                   "have granted well-being, take me into Your care among those You have taken into Your "
                   "care, bless me in what You have given, and protect me from the evil of what You have "
                   "decreed. For You decree and none can decree over You, and the one You befriend is "
                   "never humbled. Blessed are You, our Lord, and Exalted.",
}

# monajat-data carries the Salawat's Arabic and transliteration (its English
# entry is the transliteration) and the closing supplication's Arabic and
# meaning; the missing halves are transcribed here.
SALAWAT_TRANSLATION = (
    "O Allah, send Your blessings upon Muhammad and upon the family of Muhammad, as You sent blessings "
    "upon the family of Ibrahim; You are Praiseworthy, Glorious. O Allah, bless Muhammad and the family "
    "of Muhammad, as You blessed the family of Ibrahim; You are Praiseworthy, Glorious.")
CLOSING_TRANSLITERATION = (
    "Allahumma inni zalamtu nafsi zulman kathiran, wa la yaghfirudh-dhunuba illa anta, faghfir li "
    "maghfiratan min 'indika, warhamni, innaka antal-Ghafurur-Rahim.")


class SourceError(Exception):
    pass


def download(packages, folder):
    subprocess.run(["apt-get", "download", *packages], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)
    found = {}
    for package in packages:
        debs = sorted(glob.glob(os.path.join(folder, f"{package}_*.deb")))
        if not debs:
            raise SourceError(f"apt-get download gave no {package} package")
        found[package] = debs[-1]
    return found


def unpack(deb, folder):
    target = os.path.join(folder, os.path.basename(deb) + ".x")
    subprocess.run(["dpkg-deb", "-x", deb, target], check=True)
    return target


def curly_quotes(text):
    """The guide puts each translation in ASCII quotation marks: quotes
    inside it become typographic ones, opening and closing in turn."""
    parts = text.split('"')
    out = parts[0]
    for i, part in enumerate(parts[1:]):
        out += ("\u201c" if i % 2 == 0 else "\u201d") + part
    return out


def one_line(text):
    return " ".join(text.split())


def tanzil_entry(root, verses, ameen=False):
    folder = os.path.join(root, tanzil.PACKAGE_DIR)
    names = [tanzil.UTHMANI, tanzil.TRANSLATION, tanzil.TRANSLITERATION]
    files = tanzil.read_folder(folder, names)
    arabic = tanzil.parse_verses(tanzil.UTHMANI, files[tanzil.UTHMANI], lambda t: t)
    english = tanzil.parse_verses(tanzil.TRANSLATION, files[tanzil.TRANSLATION], tanzil.plain_english)
    latin = tanzil.parse_verses(tanzil.TRANSLITERATION, files[tanzil.TRANSLITERATION],
                                tanzil.plain_transliteration)
    pick = [i - 1 for i in verses]
    transliteration = ", ".join(latin[i][1] for i in pick) + "."
    if ameen:
        transliteration += " Ameen."
    return {
        "arabic": " ".join(f"{arabic[i][1]} ({arabic[i][0]})" for i in pick),
        "transliteration": transliteration,
        "translation": curly_quotes(" ".join(english[i][1] for i in pick)),
        "source": TANZIL_SOURCE,
    }


def monajat(root, entry_id):
    path = os.path.join(root, "usr/share/monajat/data.db")
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        rows = dict(db.execute("SELECT lang, text FROM monajat WHERE id = ? AND lang IN ('ar', 'en')",
                               (entry_id,)).fetchall())
    finally:
        db.close()
    if set(rows) != {"ar", "en"}:
        raise SourceError(f"monajat-data: entry #{entry_id} lacks Arabic or English")
    return one_line(rows["ar"]), one_line(rows["en"])


def build(texlive_root, monajat_root):
    salawat_ar, salawat_lt = monajat(monajat_root, SALAWAT_ID)
    closing_ar, closing_en = monajat(monajat_root, CLOSING_ID)
    if not closing_en.endswith("."):
        closing_en += "."
    return {
        "opening": {**OPENING, "source": TRADITIONAL},
        "fatihah": tanzil_entry(texlive_root, FATIHAH, ameen=True),
        "ikhlas": tanzil_entry(texlive_root, IKHLAS),
        "tashahhud": {**TASHAHHUD, "source": TRADITIONAL},
        "salawat": {"arabic": salawat_ar, "transliteration": salawat_lt,
                    "translation": SALAWAT_TRANSLATION,
                    "source": MONAJAT_SOURCE.format(SALAWAT_ID) + " (Arabic, transliteration); "
                    + "translation transcribed for this project"},
        "closing": {"arabic": closing_ar, "transliteration": CLOSING_TRANSLITERATION,
                    "translation": closing_en,
                    "source": MONAJAT_SOURCE.format(CLOSING_ID) + " (Arabic, translation); "
                    + "transliteration transcribed for this project"},
        "qunoot": {**QUNOOT, "source": TRADITIONAL},
    }


def write(path, doc):
    data = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".salah_texts_")
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(data)
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--texlive-deb", help="texlive-lang-arabic .deb file")
    parser.add_argument("--monajat-deb", help="monajat-data .deb file")
    parser.add_argument("--out", default=OUTPUT)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="salah_texts_") as work:
        try:
            debs = {"texlive-lang-arabic": args.texlive_deb, "monajat-data": args.monajat_deb}
            missing = [name for name, deb in debs.items() if not deb]
            if missing:
                debs.update(download(missing, work))
            doc = build(unpack(os.path.abspath(debs["texlive-lang-arabic"]), work),
                        unpack(os.path.abspath(debs["monajat-data"]), work))
        except (SourceError, tanzil.SourceError, OSError, subprocess.CalledProcessError) as e:
            sys.exit(f"make_salah_texts: {e}")
    write(args.out, doc)
    print(f"make_salah_texts: {len(doc)} texts written to {os.path.relpath(args.out, REPO)}")


if __name__ == "__main__":
    main()
