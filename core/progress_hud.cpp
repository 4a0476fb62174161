/*
 * Keeps at most one box on screen: both show calls go through showBox, which first dismisses the
 * old box, then creates a new one in the context's window and starts the timer only for an error.
 */
#include "progress_hud.h"
#include "window_overlay.h"

#include <QQuickItem>

ProgressHud &ProgressHud::instance()
{
    static ProgressHud *hud = new ProgressHud; // lives for the process
    return *hud;
}

ProgressHud::ProgressHud()
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kErrorDuration);
    connect(&m_timer, &QTimer::timeout, this, [] { dismiss(); });
}

void ProgressHud::show(QQuickItem *context)
{
    showBox(context, false);
}

void ProgressHud::showError(QQuickItem *context)
{
    showBox(context, true);
}

void ProgressHud::showBox(QQuickItem *context, bool error)
{
    dismiss();
    const QVariantMap properties = {
        {QStringLiteral("error"), error},
        {QStringLiteral("text"), error ? QString::fromLatin1(kErrorText) : QString()},
    };
    QQuickItem *box = createWindowOverlay(context, QString::fromLatin1(kBoxUrl), properties, "ProgressHud");
    if (!box)
        return;
    ProgressHud &self = instance();
    self.m_box = box;
    // Runs however the box goes, by dismiss or with its window; the QPointer is already null by
    // then, so listeners see isShowing() false.
    connect(box, &QObject::destroyed, &self, [&self] {
        self.m_timer.stop();
        emit self.showingChanged();
    });
    if (error)
        self.m_timer.start();
    emit self.showingChanged();
}

void ProgressHud::dismiss()
{
    ProgressHud &self = instance();
    self.m_timer.stop();
    delete self.m_box.data(); // announces the change when there was one
}
