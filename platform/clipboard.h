#pragma once

#include <QString>

// The system clipboard's text.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;

    static Clipboard &instance();
    static void setInstance(Clipboard *clipboard); // nullptr restores the desktop one
};

// Desktop: the application's clipboard (QGuiApplication::clipboard()).
// Without an application object nothing is copied and one line is logged.
class DesktopClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
    QString text() const override;
};
