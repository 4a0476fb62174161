#include "window_overlay.h"
#include "base/log_categories.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

QQuickItem *createWindowOverlay(QQuickItem *context, const QString &url, const QVariantMap &properties,
                                const char *owner)
{
    QQuickWindow *window = context ? context->window() : nullptr;
    // The engine that built the screen, or the nearest item above it that
    // came from QML.
    QQmlEngine *engine = nullptr;
    for (QQuickItem *item = context; item && !engine; item = item->parentItem())
        engine = qmlEngine(item);
    if (!window || !engine)
        return nullptr; // no overlay layer to show it in

    // The overlay imports the app's module, which lives under qrc:/qt/qml.
    const QString modules = QStringLiteral("qrc:/qt/qml");
    if (!engine->importPathList().contains(modules))
        engine->addImportPath(modules);
    QQmlComponent component(engine, QUrl(url));
    QObject *created = component.beginCreate(engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        qCWarning(lcUi).noquote() << QStringLiteral("%1: cannot be shown: %2")
                                    .arg(QLatin1String(owner), component.errorString().trimmed());
        if (created) {
            component.completeCreate();
            delete created;
        }
        return nullptr;
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        item->setProperty(it.key().toUtf8().constData(), it.value());
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(window->contentItem()); // goes with the window
    item->setParentItem(window->contentItem());
    component.completeCreate();
    return item;
}
