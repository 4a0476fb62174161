/*
 * Passes URLs to the desktop's handlers; a failure is only logged, not returned.
 */
#include "url_opener.h"
#include "base/log_categories.h"

#include <QDebug>
#include <QDesktopServices>

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        qCWarning(lcWidget).noquote() << "DesktopUrlOpener: no handler opened" << url.toString();
}
