/*
 * Checks a storage path by character and then by segment; a leading, trailing or doubled slash
 * makes an empty segment and is refused.
 */
#include "cloud_files.h"

bool CloudFiles::isValidPath(const QString &path)
{
    if (path.isEmpty() || path.size() > 1024 || path.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}
