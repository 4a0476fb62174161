#pragma once

#include <QString>
#include <QVariantMap>

class QQuickItem;

// Creates one item of the app's QML module over the whole window that shows
// the context item: a child of the window's content item, deleted with the
// window, owned by C++. Nothing (and one log line starting with `owner`)
// when the context is not in a window or the file cannot be made.
QQuickItem *createWindowOverlay(QQuickItem *context, const QString &url, const QVariantMap &properties,
                                const char *owner);
