#pragma once

#include <QString>
#include <QStringList>

// The font files shipped with the application (assets/fonts/): the "Roboto"
// family of the text styles in five weights, "Alatsi" of the intro pages and
// "Amiri Quran", the Uthmani script of the Quran's text (AppFont.quran).
// Scripts these do not cover (Arabic, Urdu, Bengali, Devanagari, Thai, Chinese,
// Japanese, Korean) are drawn with the system's Noto fonts, chosen per language.
class AppFonts
{
public:
    // Resource paths of the shipped font files.
    static const QStringList &files();
    // Registers every shipped font with the font database; a file that is
    // missing or unreadable is logged and skipped. Returns the families added.
    // Safe to call more than once: a file is registered only once per process.
    static QStringList loadBundled();

    // The installed families that draw the scripts the shipped fonts lack, in
    // the order the language prefers: Urdu takes a Naskh face, Arabic a sans
    // face; Chinese, Japanese and Korean each take their own forms of the
    // shared Han characters first.
    static QStringList fallbackFamilies(const QString &languageCode);
    // Makes those families the substitutes of the shipped families and of the
    // platform's own font; a generic platform font ("Sans Serif") keeps the
    // face the platform draws it with ahead of them. When they change after
    // text has been drawn, the shipped fonts are registered anew
    // so that no cached font keeps the previous language's choice.
    static void applyLanguage(const QString &languageCode);
    // Applies the current language of L10n now and on every change of it.
    static void followLanguage();
};
