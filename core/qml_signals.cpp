#include "qml_signals.h"

#include <QMetaMethod>

namespace {
// isSignalConnected() is protected; it also sees QML signal handlers.
struct SignalPeek : QObject
{
    using QObject::isSignalConnected;
};
} // namespace

bool QmlSignals::hasHandler(QObject *object, const QString &name)
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name.toLatin1())
            return static_cast<SignalPeek *>(object)->isSignalConnected(method);
    }
    return false;
}
