#pragma once

#include <QUrl>

// Opens a URL on the widget's behalf (the widget host's extension context).
// The outcome is not reported back.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const QUrl &url) = 0;
};

// The desktop's opener: the desktop session's handler of the URL's scheme.
class DesktopUrlOpener : public UrlOpener
{
public:
    void openUrl(const QUrl &url) override;
};
