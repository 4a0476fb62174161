#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QQmlEngine;

// What the pages a user has left keep alive after them: decoded pictures no
// item shows, compiled QML types no object uses, collectable JavaScript
// objects, font engines no text uses, and freed heap the allocator keeps. Released once the pages have
// gone and no other page has gone for kQuietMs (past the pop animation and
// the deferred deletes), or at once when the application leaves the
// foreground with a release pending. A page opened again is built as on its
// first visit; nothing a page shows or stores is touched.
class PageMemory : public QObject
{
    Q_OBJECT
public:
    static PageMemory &instance();

    // Releases after the page is destroyed (the engine: the one that made it).
    void watch(QObject *page);
    // Releases now (also what the quiet timer runs).
    void release();

    static constexpr int kQuietMs = 1000;

signals:
    // Caches drop what nothing shows any more; runs first in a release.
    void releasing();

private:
    PageMemory();
    QTimer m_timer;
    QPointer<QQmlEngine> m_engine;
};
