#include "hud.h"

#include "core/window_overlay.h"

#include <QQmlEngine>
#include <QQuickItem>

Hud::Hud()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Hud::remove);
}

Hud &Hud::instance()
{
    static Hud *hud = new Hud; // lives as long as the process
    return *hud;
}

void Hud::attach(QQuickItem *context)
{
    if (context)
        instance().m_context = context;
}

void Hud::show(QQuickItem *context, const QString &text)
{
    attach(context);
    instance().present(text, QString());
}

void Hud::showSuccess(QQuickItem *context, const QString &text, int delayMs)
{
    attach(context);
    instance().present(text, QStringLiteral("check"));
    dismiss(delayMs);
}

void Hud::showError(QQuickItem *context, const QString &text)
{
    attach(context);
    instance().present(text, QStringLiteral("cross"));
    dismiss(kErrorDelayMs);
}

void Hud::dismiss(int delayMs)
{
    Hud &hud = instance();
    hud.m_timer.stop();
    if (delayMs <= 0) {
        hud.remove();
        return;
    }
    hud.m_timer.start(delayMs);
}

void Hud::present(const QString &text, const QString &icon)
{
    m_timer.stop();
    m_text = text;
    m_icon = icon;
    emit stateChanged();
    // The box gets the state as its own properties: the views of every
    // window (and every engine) draw it without holding on to this object.
    const QVariantMap state{{QStringLiteral("text"), m_text}, {QStringLiteral("icon"), m_icon}};
    if (m_entry) {
        for (auto it = state.cbegin(); it != state.cend(); ++it)
            m_entry->setProperty(it.key().toUtf8().constData(), it.value());
        return;
    }
    m_entry = createWindowOverlay(m_context, QString::fromLatin1(kOverlayUrl), state, "Hud");
}

void Hud::remove()
{
    m_timer.stop();
    if (m_entry) {
        // Out of the window now, so it takes no further touch; freed later,
        // since the removal may come from one of its own handlers.
        m_entry->setVisible(false);
        m_entry->setParentItem(nullptr);
        m_entry->deleteLater();
    }
    m_entry = nullptr;
}
