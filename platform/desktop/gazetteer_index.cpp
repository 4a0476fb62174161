/*
 * Folds names into the plain form a search compares, and builds the binary index from the towns
 * file. The builder reads the whole input through a bounds-checked reader, gathering each town's
 * fields in parallel arrays and its folded names in one text block with keys pointing into it. It
 * then appends the sections in a fixed order and goes back to fill in the offset tables and
 * header, whose values are known only once everything is placed. Names and queries have to pass
 * through the same folding to match, so a change to it calls for a rebuilt index.
 */
#include "gazetteer_index.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace GazetteerIndex {
namespace {
// Bounds-checked reading of the little-endian towns file.
class Reader
{
public:
    // Keeps a reference, not a copy, so the array must outlive the reader and every pointer take()
    // returns.
    explicit Reader(const QByteArray &data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }
    qsizetype pos() const { return m_pos; }

    // Hands out the next n bytes in place. The first failure sticks: later calls return null, even
    // for n = 0, so a caller can do several reads and check once. A zero-length take on a good
    // reader gives a non-null pointer.
    const char *take(qsizetype n)
    {
        // Comparing with the bytes left, instead of adding n to the position, cannot overflow.
        if (!m_ok || n > m_data.size() - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const char *p = m_data.constData() + m_pos;
        m_pos += n;
        return p;
    }
    // A failed read gives 0, which looks like a real zero; only ok() or a later take() tells them
    // apart. The wider reads behave the same.
    quint8 u8()
    {
        const char *p = take(1);
        return p ? quint8(*p) : 0;
    }
    quint16 u16()
    {
        const char *p = take(2);
        return p ? u16At(p) : 0;
    }
    quint32 u32()
    {
        const char *p = take(4);
        return p ? u32At(p) : 0;
    }
    qint32 i32()
    {
        const char *p = take(4);
        return p ? i32At(p) : 0;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}
} // namespace

QString folded(const QString &text)
{
    // Decomposing first splits "é" into "e" and a combining mark, which the category test below
    // can then drop. Letters such as ø and ł do not decompose, hence the table.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    bool blank = true; // no blank at the start
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing || category == QChar::Other_Format)
            continue; // accents, harakat, the hamza of أ إ ؤ ئ, joiners
        // Letters that carry their stroke in the letter itself, and the
        // Arabic script's variants of one letter.
        const char16_t *letter = nullptr;
        // Both cases of a letter are listed because a replacement is appended as it stands,
        // without the case folding further down.
        switch (c.unicode()) {
        case 0x00DF: letter = u"ss"; break; // ß
        case 0x00E6: case 0x00C6: letter = u"ae"; break;
        case 0x0153: case 0x0152: letter = u"oe"; break;
        case 0x00F8: case 0x00D8: letter = u"o"; break;
        case 0x0142: case 0x0141: letter = u"l"; break;
        case 0x0111: case 0x0110: case 0x00F0: case 0x00D0: letter = u"d"; break;
        case 0x0127: case 0x0126: letter = u"h"; break;
        case 0x0131: letter = u"i"; break;
        case 0x00FE: case 0x00DE: letter = u"th"; break;
        case 0x0671: letter = u"\u0627"; break; // ٱ as ا
        case 0x0649: case 0x06CC: case 0x06D2: case 0x06D0: letter = u"\u064A"; break; // ى ی ے ې as ي
        case 0x06A9: case 0x06AA: letter = u"\u0643"; break; // ک ڪ as ك
        case 0x0629: case 0x06C1: case 0x06BE: case 0x06C3: case 0x06D5: letter = u"\u0647"; break; // ة ہ ھ ۃ ە as ه
        case 0x0621: case 0x0640: case 0x0674: letter = u""; break; // lone hamza, tatweel
        default: break;
        }
        if (letter) {
            // An empty replacement drops the letter and leaves the blank flag alone, so a tatweel
            // inside a word does not split it.
            if (*letter) {
                out += QString::fromUtf16(letter);
                blank = false;
            }
        } else if (c.isLetterOrNumber()) {
            out += c.toCaseFolded();
            blank = false;
        } else if (c == QLatin1Char('\'') || c.unicode() == 0x2019 || c.unicode() == 0x02BC
                   || c == QLatin1Char('`') || c.unicode() == 0x2018) {
            continue; // "Ma'an" and "Maan" alike
        } else if (!blank) {
            // Any run of other characters becomes one space: "Stratford-upon-Avon" gives
            // "stratford upon avon". The key builder finds later words by these single spaces.
            out += QLatin1Char(' ');
            blank = true;
        }
    }
    if (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

// Returns an empty array on any failure, with the reason in error when that is not null. A file
// with no towns still gives a full index with empty town sections.
QByteArray fromTowns(const QByteArray &data, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    Reader in(data);
    const char *magic = in.take(4);
    if (!magic || QByteArray(magic, 4) != "SGAZ")
        return fail(QStringLiteral("not a gazetteer file"));
    if (const quint32 version = in.u32(); version != 4)
        return fail(QStringLiteral("unknown version %1").arg(version));

    // The country, region and zone tables are copied as they are.
    const qsizetype countriesAt = in.pos() + 4;
    // The copied range starts after the four count bytes, since the counts go into the header
    // instead.
    const quint32 countries = in.u32();
    // Testing ok() stops a corrupt count from running the loop billions of times after the data
    // has ended.
    for (quint32 i = 0; in.ok() && i < countries; ++i) {
        in.take(2);
        in.take(in.u8());
    }
    const qsizetype countriesEnd = in.pos();
    const quint32 regions = in.u32();
    const qsizetype regionsAt = in.pos();
    for (quint32 i = 0; in.ok() && i < regions; ++i)
        in.take(in.u8());
    const qsizetype regionsEnd = in.pos();
    const quint32 zones = in.u32();
    const qsizetype zonesAt = in.pos();
    for (quint32 i = 0; in.ok() && i < zones; ++i)
        in.take(in.u8());
    const qsizetype zonesEnd = in.pos();

    // A lower bound is enough here: with 100 bytes left, more than 5 towns is refused before the
    // vectors below are sized from the count.
    constexpr int kMinTown = 20;
    const quint32 towns = in.u32();
    // Every town takes at least 20 bytes: refuse a count the file cannot hold.
    if (!in.ok() || towns > quint32((data.size() - in.pos()) / kMinTown))
        return fail(QStringLiteral("truncated"));
    std::vector<qint32> lat(towns), lng(towns);
    std::vector<quint16> country(towns), zone(towns), region(towns);
    std::vector<quint32> population(towns);
    std::vector<QByteArray> names(towns), details(towns);
    QByteArray folds; // the Names section
    // The search's keys: offsets into folds until the section is placed.
    struct Key
    {
        quint32 offset;
        quint32 town;
        quint8 length;
        quint8 kind;
    };
    std::vector<Key> keys;
    for (quint32 i = 0; i < towns; ++i) {
        lat[i] = in.i32();
        lng[i] = in.i32();
        country[i] = in.u16();
        zone[i] = in.u16();
        region[i] = in.u16();
        population[i] = in.u32();
        const quint8 len = in.u8();
        const char *name = in.take(len);
        // This one check also covers the fixed fields above, since a failure in any of them makes
        // this take() null.
        if (!name)
            return fail(QStringLiteral("truncated"));
        // The coordinates must be valid before they choose a grid cell further down, where they
        // index the cell vector directly.
        if (country[i] >= countries || zone[i] >= zones || (region[i] != kNoRegion && region[i] >= regions)
            || !validLatitude(lat[i]) || !validLongitude(lng[i]))
            return fail(QStringLiteral("bad town record %1").arg(i));
        names[i] = QByteArray(name, len);
        const quint8 detailLength = in.u8();
        const char *detail = in.take(detailLength);
        if (!detail)
            return fail(QStringLiteral("truncated"));
        details[i] = QByteArray(detail, detailLength);
        // The town's name and alternate names as the search compares them,
        // each fold once.
        QList<QByteArray> townKeys{folded(QString::fromUtf8(names[i])).toUtf8().left(255)};
        const quint8 alternates = in.u8();
        for (quint8 k = 0; k < alternates; ++k) {
            const quint8 altLength = in.u8();
            const char *alternate = in.take(altLength);
            if (!alternate)
                return fail(QStringLiteral("truncated"));
            const QByteArray key = folded(QString::fromUtf8(alternate, altLength)).toUtf8();
            // A length has to fit one byte, so a longer alternate is left out, while the town's
            // own name is cut to 255 bytes because it must stay entry 0. Spellings that fold
            // alike, such as "Lahore" and "LAHORE", give one key.
            if (!key.isEmpty() && key.size() <= 255 && !townKeys.contains(key))
                townKeys << key;
        }
        folds.append(char(townKeys.size()));
        for (qsizetype n = 0; n < townKeys.size(); ++n) {
            const QByteArray &key = townKeys.at(n);
            folds.append(char(key.size()));
            // Taken after the length byte, so a key points straight at its text.
            const quint32 at = quint32(folds.size());
            folds.append(key);
            // Entry 0 is the own name, even when its fold is empty. For "new york" the own name
            // gives a key of length 8 and kind 0, and the loop below adds "york" at offset 4,
            // length 4, marked as a later word.
            const quint8 alternate = n == 0 ? 0 : kAlternate;
            if (!key.isEmpty())
                keys.push_back({at, i, quint8(key.size()), alternate});
            // Every later word starts a key of its own, within the same text.
            for (qsizetype k = 1; k < key.size(); ++k)
                if (key[k - 1] == ' ')
                    keys.push_back({at + quint32(k), i, quint8(key.size() - k), quint8(alternate | kLaterWord)});
        }
    }
    // Catches a file ending just before the last town's alternate count: that reads as 0 and the
    // loop finishes normally.
    if (!in.ok())
        return fail(QStringLiteral("truncated"));
    if (!in.atEnd())
        return fail(QStringLiteral("unexpected data after the last town"));

    // Each town in the cell of its position, in town order.
    std::vector<std::vector<quint32>> cells(kCells);
    for (quint32 i = 0; i < towns; ++i)
        cells[size_t(rowOf(degrees(lat[i])) * kCols + colOf(degrees(lng[i])))].push_back(i);

    QByteArray out(kHeaderSize, '\0');
    std::array<quint32, 2 * kSectionCount> table{};
    // Pads to a multiple of four, runs the writer, then records start and size; at 130 bytes, two
    // zeros are added and the section starts at 132. The padding counts in no section's size. A
    // section's entry is valid only after its call, so the order of calls matters.
    const auto section = [&](Section s, auto write) {
        while (out.size() % 4)
            out.append('\0');
        const qsizetype start = out.size();
        write();
        table[2 * s] = quint32(start);
        table[2 * s + 1] = quint32(out.size() - start);
    };
    // What loading and naming a place read comes first, beside the header;
    // the two offset tables are filled in once the records are placed.
    section(RowStart, [&] { out.append(4 * (kRows + 1), '\0'); });
    section(Countries, [&] { out.append(data.constData() + countriesAt, countriesEnd - countriesAt); });
    section(Zones, [&] { out.append(data.constData() + zonesAt, zonesEnd - zonesAt); });
    section(Regions, [&] { out.append(data.constData() + regionsAt, regionsEnd - regionsAt); });
    section(RecordOf, [&] { out.append(qsizetype(4) * towns, '\0'); });
    std::vector<quint32> recordOf(towns);
    std::vector<quint32> rowStart(kRows + 1);
    // Each row is a block: a head of kCols + 1 offsets, then the records cell by cell. Cell c's
    // records lie between offsets c and c + 1, which are equal when the cell is empty.
    section(Grid, [&] {
        for (int row = 0; row < kRows; ++row) {
            const qsizetype block = out.size();
            rowStart[size_t(row)] = quint32(block);
            out.append(kRowHead, '\0');
            for (int col = 0; col < kCols; ++col) {
                // Relative to the block, unlike the record and row offsets, which count from the
                // start of the index. The data pointer is fetched anew each time because appending
                // may move the buffer.
                qToLittleEndian(quint32(out.size() - block), out.data() + block + 4 * col);
                for (const quint32 i : cells[size_t(row * kCols + col)]) {
                    recordOf[i] = quint32(out.size());
                    putU32(out, i);
                    putU32(out, quint32(lat[i]));
                    putU32(out, quint32(lng[i]));
                    putU16(out, country[i]);
                    putU16(out, zone[i]);
                    putU16(out, region[i]);
                    putU32(out, population[i]);
                    out.append(char(names[i].size()));
                    out.append(names[i]);
                    out.append(char(details[i].size()));
                    out.append(details[i]);
                }
            }
            // The closing offset gives the last cell an end like the others.
            qToLittleEndian(quint32(out.size() - block), out.data() + block + 4 * kCols);
        }
        rowStart[kRows] = quint32(out.size());
    });
    section(Names, [&] { out.append(folds); });
    // Repeats three fields in fixed 8-byte entries, so town i is found by multiplication, without
    // going through its variable-length grid record.
    section(Towns, [&] {
        for (quint32 i = 0; i < towns; ++i) {
            putU32(out, population[i]);
            putU16(out, country[i]);
            putU16(out, region[i]);
        }
    });
    const char *text = folds.constData();
    // Byte order with a prefix before its extensions ("lah", "lahore", "lahore cantt") puts all
    // keys that start with a given text side by side. Equal texts go by kind, then town, which
    // makes the result the same on every run.
    std::sort(keys.begin(), keys.end(), [text](const Key &a, const Key &b) {
        if (const int c = std::memcmp(text + a.offset, text + b.offset, std::min(a.length, b.length)); c != 0)
            return c < 0;
        if (a.length != b.length)
            return a.length < b.length;
        return a.kind != b.kind ? a.kind < b.kind : a.town < b.town;
    });
    section(Keys, [&] {
        // Turns offsets within the folded text into offsets from the index start, so Names must
        // already be written.
        const quint32 namesAt = table[2 * Names];
        for (const Key &key : keys) {
            putU32(out, namesAt + key.offset);
            putU32(out, key.town);
            out.append(char(key.length));
            out.append(char(key.kind));
            // The first bytes of the text are repeated in the entry and padded with zeros, giving
            // every entry the same size. The length byte still holds the full length.
            const int shown = std::min(int(key.length), kKeyInline);
            out.append(text + key.offset, shown);
            out.append(kKeyInline - shown, '\0');
        }
    });
    // Every town sits in exactly one cell, so writing the grid has set each of these offsets.
    for (quint32 i = 0; i < towns; ++i)
        qToLittleEndian(recordOf[i], out.data() + table[2 * RecordOf] + 4 * i);
    for (int row = 0; row <= kRows; ++row)
        qToLittleEndian(rowStart[size_t(row)], out.data() + table[2 * RowStart] + 4 * row);

    // Taken after the last append, so the pointer stays valid while the header is filled.
    char *header = out.data();
    std::memcpy(header, kMagic, 4);
    qToLittleEndian(kVersion, header + 4);
    qToLittleEndian(towns, header + 8);
    qToLittleEndian(countries, header + 12);
    qToLittleEndian(zones, header + 16);
    qToLittleEndian(regions, header + 20);
    for (int k = 0; k < 2 * kSectionCount; ++k)
        qToLittleEndian(table[size_t(k)], header + kSectionTable + 4 * k);
    return out;
}
} // namespace GazetteerIndex
