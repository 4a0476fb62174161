#pragma once

#include <QByteArray>

// Compares two secrets (hashes, signatures) without stopping at the first
// difference, so the time taken tells nothing about where they differ.
inline bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
