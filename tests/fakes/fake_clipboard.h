#pragma once

#include "platform/clipboard.h"

#include <QStringList>

// Keeps every copied text in order; text() is the last one.
class FakeClipboard : public Clipboard
{
public:
    FakeClipboard() { Clipboard::setInstance(this); }
    ~FakeClipboard() override { Clipboard::setInstance(nullptr); }

    void setText(const QString &text) override { copied.append(text); }
    QString text() const override { return copied.isEmpty() ? QString() : copied.last(); }

    QStringList copied;
};
