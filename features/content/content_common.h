#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <stdexcept>

class QQmlEngine;
class QJSEngine;

// The JSON reader's format error, raised by lenientJsonDecode.
class JsonFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Decodes JSON that may hold a comma right before a closing bracket or
// brace (anywhere, also inside strings). Throws JsonFormatError when the
// repaired text is still not JSON.
QVariant lenientJsonDecode(const QString &text);

// One dictionary of a property list: its text values in document order.
using PlistDict = QList<QPair<QString, QString>>;
// The value of a key in a dictionary; an empty text when absent.
QString plistValue(const PlistDict &dict, const QString &key);
// Every <dict> of a property-list text with its <key>/<string> pairs; other
// value kinds are not read. Never fails: what does not match is skipped.
QList<PlistDict> parsePlistArrayOfDicts(const QString &text);

// Marked-up text to plain text: line-break tags to line feeds, other tags
// removed, blanks collapsed, character references decoded (a reference
// outside Unicode stays as written), lines trimmed.
QString htmlToPlainText(const QString &text);

// The content pages' shared assets: the data files and sounds under one
// root (":/assets" unless a test points elsewhere).
namespace ContentAssets {
QString root();
void setRoot(const QString &root); // empty restores ":/assets"
QString path(const QString &relative);
// The text of an asset; nothing when it cannot be read.
std::optional<QString> readText(const QString &relative);
} // namespace ContentAssets

// The look shared by the content pages: the card colours, the line height
// of running text and the alignment of translated text.
class ContentStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Qt.AlignRight in Arabic and Urdu, else Qt.AlignLeft.
    Q_PROPERTY(int langAlign READ langAlign NOTIFY langAlignChanged)

public:
    static ContentStyle &instance();
    static ContentStyle *create(QQmlEngine *, QJSEngine *);

    static int langAlignFor(const QString &languageCode);
    int langAlign() const;
    // The line-height factor of a text of this size: 1.172 + 2 / size (size
    // 17 when none is given).
    Q_INVOKABLE static double lineHeight(double size = 0);
    // The card's fill: the colour at opacity 0.05.
    Q_INVOKABLE static QColor cardFill(const QColor &theme);
    // The card's default border: the colour at opacity 0.15.
    Q_INVOKABLE static QColor cardBorder(const QColor &theme);

signals:
    void langAlignChanged();

private:
    ContentStyle();
};

// Counts theme and language changes; ContentListenable builds its page
// again whenever the count moves.
class ContentListener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)

public:
    explicit ContentListener(QObject *parent = nullptr);
    int generation() const { return m_generation; }

signals:
    void generationChanged();

private:
    void bump();
    int m_generation = 0;
};

class QQuickItem;
// An item's rectangle in screen coordinates; none when it is not laid out
// in a window.
std::optional<QRectF> screenRect(const QQuickItem *item);

// A number padded on the left with "0" to two digits ("7" -> "07").
QString twoDigits(qint64 number);
