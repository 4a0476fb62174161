#include "url_opener.h"

#include <QDebug>
#include <QDesktopServices>

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        qWarning().noquote() << "DesktopUrlOpener: no handler opened" << url.toString();
}
