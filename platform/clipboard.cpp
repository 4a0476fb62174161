/*
 * Reads and writes the application clipboard's text, looking the clipboard up anew on each call
 * instead of keeping a pointer to it.
 */
#include "clipboard.h"
#include "base/log_categories.h"

#include "platform_slot.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

using ClipboardSlot = PlatformSlot<Clipboard, DesktopClipboard>;

Clipboard &Clipboard::instance() { return ClipboardSlot::get(); }
void Clipboard::setInstance(Clipboard *clipboard) { ClipboardSlot::set(clipboard); }

namespace {
QClipboard *systemClipboard()
{
    // A plain QCoreApplication has no clipboard, and casting a null instance gives null as well;
    // both cases end as nullptr, so callers must check.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}
} // namespace

void DesktopClipboard::setText(const QString &text)
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard) {
        qCWarning(lcPlatform).noquote() << "Clipboard: no application clipboard, nothing copied";
        return;
    }
    clipboard->setText(text);
}

QString DesktopClipboard::text() const
{
    QClipboard *clipboard = systemClipboard();
    return clipboard ? clipboard->text() : QString();
}
