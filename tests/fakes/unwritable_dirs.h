#pragma once

#include "platform/app_directories.h"

#include <QFile>

// App directories below a plain file, where nothing can be created (this
// holds for every user, root included). Installed while it lives.
class UnwritableDirs : public AppDirectories
{
public:
    // Creates the plain file at blocker when it is missing.
    explicit UnwritableDirs(const QString &blocker) : m_root(blocker + QStringLiteral("/data"))
    {
        QFile file(blocker);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
        m_previous = &AppDirectories::instance();
        setInstance(this);
    }
    ~UnwritableDirs() override { setInstance(m_previous); }
    QString root() const override { return m_root; }

private:
    QString m_root;
    AppDirectories *m_previous = nullptr;
};
