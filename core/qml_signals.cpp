#include "qml_signals.h"

#include <QMetaMethod>

namespace {
// isSignalConnected() is protected; it also sees QML signal handlers. The
// pointer to the member is taken through a subclass and called on the
// object itself, so no object is cast to a class it is not.
struct SignalPeek : QObject
{
    static constexpr auto isConnected = &SignalPeek::isSignalConnected;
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
            return (object->*SignalPeek::isConnected)(method);
    }
    return false;
}
