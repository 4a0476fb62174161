#pragma once

#include <QString>
#include <functional>
#include <QTemporaryDir>
#include <memory>

#include "platform/app_directories.h"

// A fresh data directory for one test, installed as the app's directories,
// with the preference store opened (empty) inside it.
class TestDataDir : public AppDirectories
{
public:
    TestDataDir();
    ~TestDataDir() override;
    QString root() const override { return m_dir.path(); }
    // Re-opens the preference store from disk, as a new launch would.
    void reopenPrefs();

private:
    QTemporaryDir m_dir;
};

// Fills the open preference store with filler entries up to its size
// limit and saves it: afterwards a change that makes the store one byte
// larger is refused, while everything stored before stays.
void fillPrefsToTheLimit();

// Runs the event loop until the predicate holds or the time runs out. The
// limit is generous: it only matters when the awaited state never comes,
// and a busy machine may take many times longer than an idle one.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 30000);
// The repository's source folder (for fixtures).
QString sourceDir();
