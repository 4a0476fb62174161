#pragma once

#include <QString>
#include <QStringList>

// The font files shipped with the application (assets/fonts/): the "Roboto"
// family of the text styles in five weights, and "Alatsi" of the intro pages.
// Scripts these do not cover (Arabic, Urdu, Bengali, Devanagari, Thai, Chinese,
// Japanese, Korean) are drawn with the system's fallback fonts.
class AppFonts
{
public:
    // Resource paths of the shipped font files.
    static const QStringList &files();
    // Registers every shipped font with the font database; a file that is
    // missing or unreadable is logged and skipped. Returns the families added.
    // Safe to call more than once: a file is registered only once per process.
    static QStringList loadBundled();
};
