#pragma once

#include <QQuickItem>
#include <QString>

// Finds a visual item by objectName anywhere below root (depth first).
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include "app/app_main.h"

// Loads the root application into a phone-sized view and shows it. Returns
// an empty text on success, else what went wrong.
inline QString showRootApp(QQuickView &view)
{
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(390, 844);
    view.setSource(QUrl(QString::fromLatin1(AppMain::rootUrl())));
    if (view.status() != QQuickView::Ready)
        return view.errors().value(0).toString();
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return QStringLiteral("the window was never shown");
    return {};
}
