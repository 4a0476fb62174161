#include "gazetteer_index.h"

#include <array>
#include <vector>

namespace GazetteerIndex {
namespace {
// Bounds-checked reading of the little-endian towns file.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }
    qsizetype pos() const { return m_pos; }

    const char *take(qsizetype n)
    {
        if (!m_ok || n > m_data.size() - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const char *p = m_data.constData() + m_pos;
        m_pos += n;
        return p;
    }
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
    if (const quint32 version = in.u32(); version != 2)
        return fail(QStringLiteral("unknown version %1").arg(version));

    // The country and zone tables are copied as they are.
    const qsizetype countriesAt = in.pos() + 4;
    const quint32 countries = in.u32();
    for (quint32 i = 0; in.ok() && i < countries; ++i) {
        in.take(2);
        in.take(in.u8());
    }
    const qsizetype countriesEnd = in.pos();
    const quint32 zones = in.u32();
    const qsizetype zonesAt = in.pos();
    for (quint32 i = 0; in.ok() && i < zones; ++i)
        in.take(in.u8());
    const qsizetype zonesEnd = in.pos();

    constexpr int kMinTown = 17;
    const quint32 towns = in.u32();
    // Every town takes at least 17 bytes: refuse a count the file cannot hold.
    if (!in.ok() || towns > quint32((data.size() - in.pos()) / kMinTown))
        return fail(QStringLiteral("truncated"));
    std::vector<qint32> lat(towns), lng(towns);
    std::vector<quint16> country(towns), zone(towns);
    std::vector<quint32> population(towns);
    std::vector<QByteArray> names(towns);
    for (quint32 i = 0; i < towns; ++i) {
        lat[i] = in.i32();
        lng[i] = in.i32();
        country[i] = in.u16();
        zone[i] = in.u16();
        population[i] = in.u32();
        const quint8 len = in.u8();
        const char *name = in.take(len);
        if (!name)
            return fail(QStringLiteral("truncated"));
        if (country[i] >= countries || zone[i] >= zones || !validLatitude(lat[i]) || !validLongitude(lng[i]))
            return fail(QStringLiteral("bad town record %1").arg(i));
        names[i] = QByteArray(name, len);
    }
    if (!in.atEnd())
        return fail(QStringLiteral("unexpected data after the last town"));

    // Each town in the cell of its position, in town order.
    std::vector<std::vector<quint32>> cells(kCells);
    for (quint32 i = 0; i < towns; ++i)
        cells[size_t(rowOf(degrees(lat[i])) * kCols + colOf(degrees(lng[i])))].push_back(i);

    QByteArray out(kHeaderSize, '\0');
    std::array<quint32, 2 * kSectionCount> table{};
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
    section(RecordOf, [&] { out.append(qsizetype(4) * towns, '\0'); });
    std::vector<quint32> recordOf(towns);
    std::vector<quint32> rowStart(kRows + 1);
    section(Grid, [&] {
        for (int row = 0; row < kRows; ++row) {
            const qsizetype block = out.size();
            rowStart[size_t(row)] = quint32(block);
            out.append(kRowHead, '\0');
            for (int col = 0; col < kCols; ++col) {
                qToLittleEndian(quint32(out.size() - block), out.data() + block + 4 * col);
                for (const quint32 i : cells[size_t(row * kCols + col)]) {
                    recordOf[i] = quint32(out.size());
                    putU32(out, i);
                    putU32(out, quint32(lat[i]));
                    putU32(out, quint32(lng[i]));
                    putU16(out, country[i]);
                    putU16(out, zone[i]);
                    putU32(out, population[i]);
                    out.append(char(names[i].size()));
                    out.append(names[i]);
                }
            }
            qToLittleEndian(quint32(out.size() - block), out.data() + block + 4 * kCols);
        }
        rowStart[kRows] = quint32(out.size());
    });
    for (quint32 i = 0; i < towns; ++i)
        qToLittleEndian(recordOf[i], out.data() + table[2 * RecordOf] + 4 * i);
    for (int row = 0; row <= kRows; ++row)
        qToLittleEndian(rowStart[size_t(row)], out.data() + table[2 * RowStart] + 4 * row);

    char *header = out.data();
    std::memcpy(header, kMagic, 4);
    qToLittleEndian(kVersion, header + 4);
    qToLittleEndian(towns, header + 8);
    qToLittleEndian(countries, header + 12);
    qToLittleEndian(zones, header + 16);
    for (int k = 0; k < 2 * kSectionCount; ++k)
        qToLittleEndian(table[size_t(k)], header + 20 + 4 * k);
    return out;
}
} // namespace GazetteerIndex
