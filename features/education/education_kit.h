#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The soft shadow of the education cards and buttons: #555555 at 20 %
// opacity with the given offset, no spread, and a blur radius (in the
// SoftShadow sense) that gives the Gaussian of sigma = radius / 2.
struct IosShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;

    static IosShadow of(QPointF offset, qreal radius);
};

// One run of a styled instruction text: plain, or in the medium weight.
struct TextRun
{
    QString text;
    bool bold = false;

    bool operator==(const TextRun &other) const = default;
};

// The instruction texts of the guides set their fixed phrases (the
// intention sentences, "Allahu Akbar", the headings of the recitations...)
// in the medium weight. The phrases, in the order they are looked for.
const QStringList &boldPhrases();

// The text cut into maximal runs of equally styled characters: every
// occurrence of a phrase (searched case-sensitively from the start, each
// search going on after the previous match) is bold. An empty text gives
// no runs.
QList<TextRun> createBoldAttributedText(const QString &text);

// The runs as rich text for a QML Text (RichText format): line breaks and
// runs of spaces kept, bold runs in the medium weight.
QString boldAttributedHtml(const QString &text);

// For the QML views of the guides.
class EducationKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static EducationKit *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static QString styledText(const QString &text) { return boldAttributedHtml(text); }
    Q_INVOKABLE static qreal shadowBlur(qreal radius) { return IosShadow::of({}, radius).blurRadius; }
    Q_INVOKABLE static QColor shadowColor() { return IosShadow::of({}, 0).color; }

private:
    EducationKit() = default;
};
