#pragma once

#include <QString>

namespace UrlEncoding {

// Percent-encodes every UTF-8 byte except ASCII letters, digits and
// "!$&'()*+,-./:;=?@_~" (upper-case hexadecimal). "%" and "#" are encoded
// too, so an encoded address is encoded again.
QString addingPercentEncodingUrlQueryAllowed(const QString &text);
// One URI component: letters, digits and "-_.!~*'()" stay.
QString uriComponent(const QString &text);

} // namespace UrlEncoding
