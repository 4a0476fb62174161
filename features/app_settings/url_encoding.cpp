/*
 * Percent-encodes text through QUrl, with one set of kept characters for whole addresses and
 * another for a single component.
 */
#include "url_encoding.h"

#include <QUrl>

namespace UrlEncoding {

QString addingPercentEncodingUrlQueryAllowed(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$&'()*+,-./:;=?@_~"));
}

QString uriComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "-_.!~*'()"));
}

} // namespace UrlEncoding
