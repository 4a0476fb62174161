#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Where the parts of the pillars page go in its normal layout, for the
// content height and the screen width.
struct PillarsLayout
{
    bool compact = false;
    double titleTop = 0;         // A
    double arrowInset = 0;       // B
    double sideMargin = 0;       // M, the description's
    double titleMargin = 0;      // the title's side margin
    double picture = 0;          // P
    double pictureTop = 0;       // T
    double descriptionTop = 0;
    double band = 0;             // the white band across the top
    double frame = kFrame;       // the white frame at the card's sides and foot

    // The width of the white frame around the pillar card.
    static constexpr double kFrame = 30;

    static PillarsLayout normal(double height, double width, bool pad, bool duoOpen);
    QVariantMap toMap() const;
};

// The wide layout (a split tablet on its side): a panel on the left with
// the title, the picture and the buttons, the description on the right.
struct PillarsWideLayout
{
    double panelHeight = 0; // X
    double panelWidth = 0;  // Q
    double picture = 0;     // P

    static PillarsWideLayout forHeight(double height);
    QVariantMap toMap() const;
};

// The five pillars page: one pillar at a time, stepped with two arrows.
class PillarsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int startIndex READ startIndex WRITE setStartIndex NOTIFY indexChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged)
    Q_PROPERTY(QString picture READ picture NOTIFY indexChanged)
    Q_PROPERTY(QString description READ description NOTIFY indexChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY indexChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY indexChanged)

public:
    static constexpr int kCount = 5;

    using QObject::QObject;

    static QString titleOf(int index);
    static QString descriptionOf(int index);

    int startIndex() const { return m_start; }
    // Any value; clamped to 0..4. Sets the current pillar too.
    void setStartIndex(int index);
    int index() const { return m_index; }
    QString title() const { return titleOf(m_index); }
    QString picture() const { return title() + QStringLiteral("Piller"); }
    QString description() const { return descriptionOf(m_index); }
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index < kCount - 1; }

    // The page was shown: logs the start pillar.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE static QVariantMap layout(double height, double width, bool pad, bool duoOpen);
    Q_INVOKABLE static QVariantMap wideLayout(double height);
    // Where the light silhouette at the foot of the background picture
    // begins, from the top of a card of that size with the picture scaled
    // to cover it (aligned to the top, or centred).
    Q_INVOKABLE static double silhouetteTop(double cardWidth, double cardHeight, bool pad, bool alignTop);

signals:
    void indexChanged();

private:
    int m_start = 0;
    int m_index = 0;
};
