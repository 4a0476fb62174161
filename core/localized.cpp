/*
 * Passes texts from QML on to the shared L10n instance.
 */
#include "localized.h"

#include "l10n.h"

Localized *Localized::create(QQmlEngine *, QJSEngine *)
{
    return new Localized; // owned by the engine
}

QString Localized::localized(const QString &text)
{
    return L10n::instance().tr(text);
}
