/*
 * Holds the assistant screens' shared helpers: colours for QML, a busy or error HUD, a toast, an
 * alert and text clean-up. The HUD and the toast each have one overlay and one timer in a
 * process-wide object, so a new one replaces the old whichever screen asked for it. Their
 * QPointers become null when an overlay is destroyed elsewhere, which makes the deletes here
 * harmless in that case.
 */
#include "quran_ai_kit.h"

#include "core/app_colors.h"
#include "core/l10n.h"
#include "core/window_overlay.h"
#include "features/tools/tools_alert.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTextBoundaryFinder>
#include <cmath>

using namespace Qt::StringLiterals;

QColors *QColors::create(QQmlEngine *, QJSEngine *)
{
    static QColors *colors = new QColors; // lives for the process
    // Without C++ ownership a QML engine could delete the object, and the static pointer would
    // dangle for the next caller.
    QQmlEngine::setObjectOwnership(colors, QQmlEngine::CppOwnership);
    return colors;
}

QColor QColors::quranAIBG() { return AppColors::named(u"QuranAIBG"_s); }
QColor QColors::lightBackground() { return AppColors::named(u"lightBackgroundColor"_s); }

QString QColors::removeSpecialStrings(const QString &text)
{
    return ::removeSpecialStrings(text);
}

QuranAIHud &QuranAIHud::instance()
{
    static QuranAIHud *hud = new QuranAIHud; // lives for the process
    return *hud;
}

QuranAIHud::QuranAIHud()
{
    m_hudTimer.setSingleShot(true);
    m_toastTimer.setSingleShot(true);
    m_toastTimer.setInterval(kToastDuration);
    connect(&m_hudTimer, &QTimer::timeout, this, [] { dismiss(); });
    connect(&m_toastTimer, &QTimer::timeout, this, [this] { delete m_toast.data(); });
}

// Longer texts stay longer, with a floor of 5 seconds that holds up to 75 characters: 21
// characters compute to 1.76 s and get 5 s, 100 characters get 6.5 s.
std::chrono::milliseconds QuranAIHud::errorDelay(const QString &text)
{
    const double seconds = std::max(5.0, 0.06 * double(text.size()) + 0.5);
    return std::chrono::milliseconds(qint64(std::llround(seconds * 1000.0)));
}

void QuranAIHud::present(QQuickItem *context, const QString &text, bool error)
{
    // Also stops the timer of an earlier error, which would otherwise take down the new HUD too
    // soon.
    dismiss();
    instance().m_hud = createWindowOverlay(context, QString::fromLatin1(kHudUrl),
                                           {{u"text"_s, text}, {u"error"_s, error}}, "QuranAIHud");
}

void QuranAIHud::show(QQuickItem *context)
{
    present(context, {}, false);
}

void QuranAIHud::showError(QQuickItem *context, const QString &text)
{
    present(context, text, true);
    QuranAIHud &self = instance();
    if (!self.m_hud)
        return;
    self.m_hudTimer.setInterval(errorDelay(text));
    self.m_hudTimer.start();
}

void QuranAIHud::dismiss()
{
    QuranAIHud &self = instance();
    self.m_hudTimer.stop();
    delete self.m_hud.data();
}

void QuranAIHud::toast(QQuickItem *context)
{
    QuranAIHud &self = instance();
    // Restarting the timer gives a repeated toast its full duration instead of the remainder of
    // the previous one.
    self.m_toastTimer.stop();
    delete self.m_toast.data();
    self.m_toast = createWindowOverlay(context, QString::fromLatin1(kToastUrl), {}, "QuranAIHud");
    if (self.m_toast)
        self.m_toastTimer.start();
}

// The strings are taken by value so that they outlive the caller while the alert is open; an empty
// ok becomes the translated "Ok".
QCoro::Task<void> showQuranAIAlert(QQuickItem *context, QString message, QString ok)
{
    if (ok.isEmpty())
        ok = L10n::instance().tr(u"Ok"_s);
    const QStringList buttons{ok};
    co_await showToolsAlert(context, buttons, u"Sumavel"_s, std::nullopt, message);
}

static QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Tries the prefixes in array order, repeating each while it matches: "ai: assistant: Hello"
// becomes "assistant: Hello", then "Hello". "ai:" must stand before "ai", or the colon would be
// left behind. Blanks are trimmed only after a match, so text without a prefix comes back
// unchanged.
QString removeSpecialStrings(QString text)
{
    static const QString prefixes[] = {u"ai:"_s, u"assistance"_s, u"assistant:"_s, u"ai"_s, u"Assistant:"_s, u"AI:"_s};
    for (const QString &prefix : prefixes) {
        while (text.startsWith(prefix))
            text = trimSpacesAndTabs(text.mid(prefix.size()));
    }
    return text;
}

// Positions count UTF-16 units, exclude 0 and finish with the text's length. For "e", a combining
// accent and "a" the result is 2, 3, so cutting at an entry never separates the accent from its
// letter.
QList<qsizetype> graphemeEnds(const QString &text)
{
    QList<qsizetype> ends;
    if (text.isEmpty())
        return ends;
    ends.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        ends.append(finder.position());
    return ends;
}
