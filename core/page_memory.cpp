#include "page_memory.h"

#include "platform/app_lifecycle.h"

#include <QFont>
#include <QQmlEngine>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

PageMemory &PageMemory::instance()
{
    static PageMemory *memory = new PageMemory;
    return *memory;
}

PageMemory::PageMemory()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kQuietMs);
    connect(&m_timer, &QTimer::timeout, this, &PageMemory::release);
    connect(&AppBackground::instance(), &AppBackground::changed, this, [this](bool inBackground) {
        if (inBackground && m_timer.isActive())
            release();
    });
}

void PageMemory::watch(QObject *page)
{
    if (!page)
        return;
    QQmlEngine *engine = qmlEngine(page);
    connect(page, &QObject::destroyed, this, [this, engine = QPointer<QQmlEngine>(engine)] {
        if (engine)
            m_engine = engine;
        m_timer.start();
    });
}

void PageMemory::release()
{
    m_timer.stop();
    emit releasing();
    if (QQmlEngine *engine = m_engine.data()) {
        // Collected first, so that the types its objects used are unused.
        engine->collectGarbage();
        engine->trimComponentCache();
    }
    // The font engines made for the pages' sizes, weights and fallback
    // families (each with the glyphs it has drawn, and a fallback's file
    // mapped) stay in the UI thread's font cache until its cost limit, which
    // the glyphs do not count towards. Nothing public drops that cache but
    // this call, declared in QFont's public header though documented as
    // internal: it drops the cache's own references, the same as a font
    // registration does. Text on screen keeps the engines it was laid out
    // with; text laid out next finds or makes its engines in a new cache.
    QFont::cleanup();
#if defined(__GLIBC__)
    // Gives back the freed pages inside the heap, not only its top.
    malloc_trim(0);
#endif
}
