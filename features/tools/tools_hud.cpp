/*
 * Keeps at most one overlay box alive and lets the guarded pointer to it stand for the state:
 * isShowing reads the pointer, and showingChanged goes out when a box is created and when it is
 * destroyed.
 */
#include "tools_hud.h"

#include "core/window_overlay.h"

#include <QQuickItem>

ToolsHud &ToolsHud::instance()
{
    static ToolsHud *hud = new ToolsHud; // lives for the process
    return *hud;
}

ToolsHud::ToolsHud()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kInfoDuration);
    connect(&m_timer, &QTimer::timeout, this, [] { dismiss(); });
}

void ToolsHud::show(QQuickItem *context, const QString &text, bool info)
{
    dismiss();
    QQuickItem *box = createWindowOverlay(context, QString::fromLatin1(kBoxUrl),
                                          {{QStringLiteral("text"), text}, {QStringLiteral("info"), info}},
                                          "ToolsHud");
    if (!box)
        return;
    ToolsHud &self = instance();
    self.m_box = box;
    // The QPointer is already null when destroyed is emitted, so a listener that reads isShowing
    // here gets false, also when something other than dismiss deleted the box.
    connect(box, &QObject::destroyed, &self, [&self] { emit self.showingChanged(); });
    emit self.showingChanged();
}

void ToolsHud::showInfo(QQuickItem *context, const QString &text)
{
    show(context, text, true);
    if (isShowing())
        instance().m_timer.start();
}

void ToolsHud::dismiss()
{
    ToolsHud &self = instance();
    self.m_timer.stop();
    delete self.m_box.data(); // announces the change when there was one
}
