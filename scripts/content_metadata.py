"""Chapter metadata and the six kalimas, written out by hand for the content
database (see scripts/build_content_db.py and assets/README.md).

CHAPTERS: (Arabic name, transliterated name, English meaning, verse count,
place of revelation) in chapter order, 1 to 114. Places follow the common
Meccan/Medinan classification of the standard (Hafs) text. Transliterated
names are in the usual scholarly romanisation: long vowels with a macron,
emphatic letters with a dot below, ʿayn as ʿ and hamza as ʾ ("Al-Fātiḥah",
"Ṭā Hā"); the chapter search folds the marked letters to plain ones.
"""

CHAPTERS = [
    ("الفاتحة", "Al-Fātiḥah", "The Opening", 7, "Meccan"),
    ("البقرة", "Al-Baqarah", "The Cow", 286, "Medinan"),
    ("آل عمران", "Āl ʿImrān", "The Family of Imran", 200, "Medinan"),
    ("النساء", "An-Nisāʾ", "The Women", 176, "Medinan"),
    ("المائدة", "Al-Māʾidah", "The Table Spread", 120, "Medinan"),
    ("الأنعام", "Al-Anʿām", "The Cattle", 165, "Meccan"),
    ("الأعراف", "Al-Aʿrāf", "The Heights", 206, "Meccan"),
    ("الأنفال", "Al-Anfāl", "The Spoils of War", 75, "Medinan"),
    ("التوبة", "At-Tawbah", "The Repentance", 129, "Medinan"),
    ("يونس", "Yūnus", "Jonah", 109, "Meccan"),
    ("هود", "Hūd", "Hud", 123, "Meccan"),
    ("يوسف", "Yūsuf", "Joseph", 111, "Meccan"),
    ("الرعد", "Ar-Raʿd", "The Thunder", 43, "Medinan"),
    ("إبراهيم", "Ibrāhīm", "Abraham", 52, "Meccan"),
    ("الحجر", "Al-Ḥijr", "The Rocky Tract", 99, "Meccan"),
    ("النحل", "An-Naḥl", "The Bee", 128, "Meccan"),
    ("الإسراء", "Al-Isrāʾ", "The Night Journey", 111, "Meccan"),
    ("الكهف", "Al-Kahf", "The Cave", 110, "Meccan"),
    ("مريم", "Maryam", "Mary", 98, "Meccan"),
    ("طه", "Ṭā Hā", "Ta-Ha", 135, "Meccan"),
    ("الأنبياء", "Al-Anbiyāʾ", "The Prophets", 112, "Meccan"),
    ("الحج", "Al-Ḥajj", "The Pilgrimage", 78, "Medinan"),
    ("المؤمنون", "Al-Muʾminūn", "The Believers", 118, "Meccan"),
    ("النور", "An-Nūr", "The Light", 64, "Medinan"),
    ("الفرقان", "Al-Furqān", "The Criterion", 77, "Meccan"),
    ("الشعراء", "Ash-Shuʿarāʾ", "The Poets", 227, "Meccan"),
    ("النمل", "An-Naml", "The Ant", 93, "Meccan"),
    ("القصص", "Al-Qaṣaṣ", "The Stories", 88, "Meccan"),
    ("العنكبوت", "Al-ʿAnkabūt", "The Spider", 69, "Meccan"),
    ("الروم", "Ar-Rūm", "The Romans", 60, "Meccan"),
    ("لقمان", "Luqmān", "Luqman", 34, "Meccan"),
    ("السجدة", "As-Sajdah", "The Prostration", 30, "Meccan"),
    ("الأحزاب", "Al-Aḥzāb", "The Combined Forces", 73, "Medinan"),
    ("سبأ", "Sabaʾ", "Sheba", 54, "Meccan"),
    ("فاطر", "Fāṭir", "The Originator", 45, "Meccan"),
    ("يس", "Yā Sīn", "Ya Sin", 83, "Meccan"),
    ("الصافات", "Aṣ-Ṣāffāt", "Those Who Set the Ranks", 182, "Meccan"),
    ("ص", "Ṣād", "The Letter Sad", 88, "Meccan"),
    ("الزمر", "Az-Zumar", "The Troops", 75, "Meccan"),
    ("غافر", "Ghāfir", "The Forgiver", 85, "Meccan"),
    ("فصلت", "Fuṣṣilat", "Explained in Detail", 54, "Meccan"),
    ("الشورى", "Ash-Shūrā", "The Consultation", 53, "Meccan"),
    ("الزخرف", "Az-Zukhruf", "The Ornaments of Gold", 89, "Meccan"),
    ("الدخان", "Ad-Dukhān", "The Smoke", 59, "Meccan"),
    ("الجاثية", "Al-Jāthiyah", "The Crouching", 37, "Meccan"),
    ("الأحقاف", "Al-Aḥqāf", "The Wind-Curved Sandhills", 35, "Meccan"),
    ("محمد", "Muḥammad", "Muhammad", 38, "Medinan"),
    ("الفتح", "Al-Fatḥ", "The Victory", 29, "Medinan"),
    ("الحجرات", "Al-Ḥujurāt", "The Rooms", 18, "Medinan"),
    ("ق", "Qāf", "The Letter Qaf", 45, "Meccan"),
    ("الذاريات", "Adh-Dhāriyāt", "The Winnowing Winds", 60, "Meccan"),
    ("الطور", "Aṭ-Ṭūr", "The Mount", 49, "Meccan"),
    ("النجم", "An-Najm", "The Star", 62, "Meccan"),
    ("القمر", "Al-Qamar", "The Moon", 55, "Meccan"),
    ("الرحمن", "Ar-Raḥmān", "The Most Merciful", 78, "Medinan"),
    ("الواقعة", "Al-Wāqiʿah", "The Inevitable", 96, "Meccan"),
    ("الحديد", "Al-Ḥadīd", "The Iron", 29, "Medinan"),
    ("المجادلة", "Al-Mujādilah", "The Pleading Woman", 22, "Medinan"),
    ("الحشر", "Al-Ḥashr", "The Exile", 24, "Medinan"),
    ("الممتحنة", "Al-Mumtaḥanah", "She That Is to Be Examined", 13, "Medinan"),
    ("الصف", "Aṣ-Ṣaff", "The Ranks", 14, "Medinan"),
    ("الجمعة", "Al-Jumuʿah", "Friday", 11, "Medinan"),
    ("المنافقون", "Al-Munāfiqūn", "The Hypocrites", 11, "Medinan"),
    ("التغابن", "At-Taghābun", "The Mutual Disillusion", 18, "Medinan"),
    ("الطلاق", "Aṭ-Ṭalāq", "The Divorce", 12, "Medinan"),
    ("التحريم", "At-Taḥrīm", "The Prohibition", 12, "Medinan"),
    ("الملك", "Al-Mulk", "The Sovereignty", 30, "Meccan"),
    ("القلم", "Al-Qalam", "The Pen", 52, "Meccan"),
    ("الحاقة", "Al-Ḥāqqah", "The Reality", 52, "Meccan"),
    ("المعارج", "Al-Maʿārij", "The Ascending Stairways", 44, "Meccan"),
    ("نوح", "Nūḥ", "Noah", 28, "Meccan"),
    ("الجن", "Al-Jinn", "The Jinn", 28, "Meccan"),
    ("المزمل", "Al-Muzzammil", "The Enshrouded One", 20, "Meccan"),
    ("المدثر", "Al-Muddaththir", "The Cloaked One", 56, "Meccan"),
    ("القيامة", "Al-Qiyāmah", "The Resurrection", 40, "Meccan"),
    ("الإنسان", "Al-Insān", "Man", 31, "Medinan"),
    ("المرسلات", "Al-Mursalāt", "The Emissaries", 50, "Meccan"),
    ("النبأ", "An-Nabaʾ", "The Tidings", 40, "Meccan"),
    ("النازعات", "An-Nāziʿāt", "Those Who Drag Forth", 46, "Meccan"),
    ("عبس", "ʿAbasa", "He Frowned", 42, "Meccan"),
    ("التكوير", "At-Takwīr", "The Overthrowing", 29, "Meccan"),
    ("الانفطار", "Al-Infiṭār", "The Cleaving", 19, "Meccan"),
    ("المطففين", "Al-Muṭaffifīn", "The Defrauding", 36, "Meccan"),
    ("الانشقاق", "Al-Inshiqāq", "The Splitting Open", 25, "Meccan"),
    ("البروج", "Al-Burūj", "The Mansions of the Stars", 22, "Meccan"),
    ("الطارق", "Aṭ-Ṭāriq", "The Nightcomer", 17, "Meccan"),
    ("الأعلى", "Al-Aʿlā", "The Most High", 19, "Meccan"),
    ("الغاشية", "Al-Ghāshiyah", "The Overwhelming", 26, "Meccan"),
    ("الفجر", "Al-Fajr", "The Dawn", 30, "Meccan"),
    ("البلد", "Al-Balad", "The City", 20, "Meccan"),
    ("الشمس", "Ash-Shams", "The Sun", 15, "Meccan"),
    ("الليل", "Al-Layl", "The Night", 21, "Meccan"),
    ("الضحى", "Aḍ-Ḍuḥā", "The Morning Hours", 11, "Meccan"),
    ("الشرح", "Ash-Sharḥ", "The Relief", 8, "Meccan"),
    ("التين", "At-Tīn", "The Fig", 8, "Meccan"),
    ("العلق", "Al-ʿAlaq", "The Clot", 19, "Meccan"),
    ("القدر", "Al-Qadr", "The Power", 5, "Meccan"),
    ("البينة", "Al-Bayyinah", "The Clear Proof", 8, "Medinan"),
    ("الزلزلة", "Az-Zalzalah", "The Earthquake", 8, "Medinan"),
    ("العاديات", "Al-ʿĀdiyāt", "The Chargers", 11, "Meccan"),
    ("القارعة", "Al-Qāriʿah", "The Calamity", 11, "Meccan"),
    ("التكاثر", "At-Takāthur", "The Rivalry in World Increase", 8, "Meccan"),
    ("العصر", "Al-ʿAṣr", "The Declining Day", 3, "Meccan"),
    ("الهمزة", "Al-Humazah", "The Traducer", 9, "Meccan"),
    ("الفيل", "Al-Fīl", "The Elephant", 5, "Meccan"),
    ("قريش", "Quraysh", "Quraysh", 4, "Meccan"),
    ("الماعون", "Al-Māʿūn", "The Small Kindnesses", 7, "Meccan"),
    ("الكوثر", "Al-Kawthar", "The Abundance", 3, "Meccan"),
    ("الكافرون", "Al-Kāfirūn", "The Disbelievers", 6, "Meccan"),
    ("النصر", "An-Naṣr", "The Divine Support", 3, "Medinan"),
    ("المسد", "Al-Masad", "The Palm Fibre", 5, "Meccan"),
    ("الإخلاص", "Al-Ikhlāṣ", "The Sincerity", 4, "Meccan"),
    ("الفلق", "Al-Falaq", "The Daybreak", 5, "Meccan"),
    ("الناس", "An-Nās", "Mankind", 6, "Meccan"),
]

# The six kalimas: (title, Arabic, transliteration, English meaning).
KALIMAS = [
    (
        "Kalima Tayyibah",
        "لَا إِلٰهَ إِلَّا اللهُ مُحَمَّدٌ رَسُولُ اللهِ",
        "La ilaha illallahu Muhammadur Rasulullah",
        "There is no god but Allah, Muhammad is the Messenger of Allah.",
    ),
    (
        "Kalima e Shahadat",
        "أَشْهَدُ أَنْ لَا إِلٰهَ إِلَّا اللهُ وَحْدَهُ لَا شَرِيكَ لَهُ وَأَشْهَدُ أَنَّ مُحَمَّدًا عَبْدُهُ وَرَسُولُهُ",
        "Ash-hadu an la ilaha illallahu wahdahu la sharika lahu wa ash-hadu anna Muhammadan 'abduhu wa rasuluhu",
        "I bear witness that there is no god but Allah, the One, who has no partner, "
        "and I bear witness that Muhammad is His servant and His Messenger.",
    ),
    (
        "Kalima Tamjeed",
        "سُبْحَانَ اللهِ وَالْحَمْدُ لِلّٰهِ وَلَا إِلٰهَ إِلَّا اللهُ وَاللهُ أَكْبَرُ "
        "وَلَا حَوْلَ وَلَا قُوَّةَ إِلَّا بِاللهِ الْعَلِيِّ الْعَظِيمِ",
        "Subhanallahi walhamdu lillahi wa la ilaha illallahu wallahu akbar, "
        "wa la hawla wa la quwwata illa billahil 'aliyyil 'azim",
        "Glory be to Allah, all praise is for Allah, there is no god but Allah, and Allah is the Greatest. "
        "There is no might and no power except with Allah, the Most High, the Most Great.",
    ),
    (
        "Kalima Tawheed",
        "لَا إِلٰهَ إِلَّا اللهُ وَحْدَهُ لَا شَرِيكَ لَهُ لَهُ الْمُلْكُ وَلَهُ الْحَمْدُ يُحْيِي وَيُمِيتُ "
        "وَهُوَ حَيٌّ لَا يَمُوتُ أَبَدًا أَبَدًا ذُو الْجَلَالِ وَالْإِكْرَامِ بِيَدِهِ الْخَيْرُ "
        "وَهُوَ عَلَىٰ كُلِّ شَيْءٍ قَدِيرٌ",
        "La ilaha illallahu wahdahu la sharika lahu, lahul mulku wa lahul hamdu, yuhyi wa yumitu "
        "wa huwa hayyun la yamutu abadan abada, dhul jalali wal ikram, biyadihil khair, "
        "wa huwa 'ala kulli shay'in qadir",
        "There is no god but Allah, the One, who has no partner. His is the kingdom and His is the praise. "
        "He gives life and causes death, and He is living and will never die, ever. He is the Lord of "
        "majesty and honour; in His hand is all good, and He has power over all things.",
    ),
    (
        "Kalima Astaghfar",
        "أَسْتَغْفِرُ اللهَ رَبِّي مِنْ كُلِّ ذَنْبٍ أَذْنَبْتُهُ عَمَدًا أَوْ خَطَأً سِرًّا أَوْ عَلَانِيَةً "
        "وَأَتُوبُ إِلَيْهِ مِنَ الذَّنْبِ الَّذِي أَعْلَمُ وَمِنَ الذَّنْبِ الَّذِي لَا أَعْلَمُ "
        "إِنَّكَ أَنْتَ عَلَّامُ الْغُيُوبِ وَسَتَّارُ الْعُيُوبِ وَغَفَّارُ الذُّنُوبِ "
        "وَلَا حَوْلَ وَلَا قُوَّةَ إِلَّا بِاللهِ الْعَلِيِّ الْعَظِيمِ",
        "Astaghfirullaha rabbi min kulli dhambin adhnabtuhu 'amadan aw khata'an sirran aw 'alaniyatan "
        "wa atubu ilayhi minadh-dhambil-ladhi a'lamu wa minadh-dhambil-ladhi la a'lamu, innaka anta "
        "'allamul ghuyubi wa sattarul 'uyubi wa ghaffarudh-dhunubi, wa la hawla wa la quwwata illa "
        "billahil 'aliyyil 'azim",
        "I seek forgiveness from Allah, my Lord, for every sin I have committed, knowingly or unknowingly, "
        "in secret or in the open, and I turn to Him from the sin that I know and from the sin that I do "
        "not know. Surely You are the Knower of the unseen, the Concealer of faults and the Forgiver of "
        "sins. There is no might and no power except with Allah, the Most High, the Most Great.",
    ),
    (
        "Kalima Radd-e-Kufr",
        "اَللّٰهُمَّ إِنِّي أَعُوذُ بِكَ مِنْ أَنْ أُشْرِكَ بِكَ شَيْئًا وَأَنَا أَعْلَمُ بِهِ "
        "وَأَسْتَغْفِرُكَ لِمَا لَا أَعْلَمُ بِهِ تُبْتُ عَنْهُ وَتَبَرَّأْتُ مِنَ الْكُفْرِ وَالشِّرْكِ "
        "وَالْكِذْبِ وَالْغِيبَةِ وَالْبِدْعَةِ وَالنَّمِيمَةِ وَالْفَوَاحِشِ وَالْبُهْتَانِ وَالْمَعَاصِي كُلِّهَا "
        "وَأَسْلَمْتُ وَأَقُولُ لَا إِلٰهَ إِلَّا اللهُ مُحَمَّدٌ رَسُولُ اللهِ",
        "Allahumma inni a'udhu bika min an ushrika bika shay'an wa ana a'lamu bihi, wa astaghfiruka "
        "lima la a'lamu bihi, tubtu 'anhu wa tabarra'tu minal kufri wash-shirki wal kidhbi wal ghibati "
        "wal bid'ati wan-namimati wal fawahishi wal buhtani wal ma'asi kulliha, wa aslamtu wa aqulu "
        "la ilaha illallahu Muhammadur Rasulullah",
        "O Allah, I seek refuge in You from knowingly associating anything with You, and I ask Your "
        "forgiveness for what I do not know. I repent of it, and I declare myself free of disbelief, "
        "of associating partners with You, of lying, backbiting, innovation, tale-bearing, indecency, "
        "slander and every sin. I submit, and I say: there is no god but Allah, Muhammad is the "
        "Messenger of Allah.",
    ),
]
