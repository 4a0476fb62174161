#include "watch_socket.h"

#include <QCryptographicHash>
#include <QDir>

QString watchSocketName(const QString &dataDir)
{
    const QByteArray hash = QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("sumavel-watch-") + QString::fromLatin1(hash.toHex().left(12));
}
