#pragma once

// Reads the reference table tests/reference/pray_time_sweep.tsv, written by
// pray_time_reference.py from the algorithm's description (not from our
// engines): inputs, the seven 24-hour texts and the seven unreduced hours.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <limits>

struct SweepRow
{
    int line = 0;
    int year = 0, month = 0, day = 0;
    double lat = 0, lng = 0, zone = 0;
    int method = 0, juristic = 0, rule = 0;
    QStringList texts;
    std::array<double, 7> hours{};

    QString describe() const
    {
        return QStringLiteral("line %1: %2-%3-%4 lat %5 lng %6 zone %7 method %8 juristic %9 rule %10")
            .arg(line).arg(year).arg(month).arg(day).arg(lat).arg(lng).arg(zone).arg(method).arg(juristic).arg(rule);
    }
};

// Empty with an error text when the file is missing or a line is damaged.
inline QList<SweepRow> readSweep(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return {};
    }
    QList<SweepRow> rows;
    int lineNo = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 23) {
            *error = QStringLiteral("line %1 has %2 fields").arg(lineNo).arg(f.size());
            return {};
        }
        SweepRow row;
        row.line = lineNo;
        row.year = f[0].toInt();
        row.month = f[1].toInt();
        row.day = f[2].toInt();
        row.lat = f[3].toDouble();
        row.lng = f[4].toDouble();
        row.zone = f[5].toDouble();
        row.method = f[6].toInt();
        row.juristic = f[7].toInt();
        row.rule = f[8].toInt();
        row.texts = f.mid(9, 7);
        for (int i = 0; i < 7; ++i) {
            const QString h = f[16 + i];
            row.hours[i] = h == QLatin1String("nan") ? std::numeric_limits<double>::quiet_NaN() : h.toDouble();
        }
        rows << row;
    }
    if (rows.isEmpty())
        *error = QStringLiteral("no rows in ") + path;
    return rows;
}
