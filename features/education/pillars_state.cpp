/*
 * Holds which pillar is shown and gives the page its texts and its measurements. previous() and
 * next() move the index within 0..4, and the title, description, picture name and arrow states are
 * derived from it, so one indexChanged refreshes them. The layout functions keep no state: they
 * compute numbers from the sizes passed in and return them to QML.
 */
#include "pillars_state.h"

#include "services/fir_analytics.h"

#include <algorithm>

using namespace Qt::StringLiterals;

PillarsLayout PillarsLayout::normal(double height, double width, bool pad, bool duoOpen)
{
    // Later values build on earlier ones, so the order matters. A phone of height 800 gets band
    // 40, title 60, picture 149 (60 + 39 + 50) and description 399; at height 600 the compact
    // rules give 42, 198, 252 and 392.
    PillarsLayout l;
    l.compact = !pad && height < 650;
    l.band = height * (l.compact ? 0.07 : 0.05);
    // On a tall phone the title sits 20 points under the band, so the
    // description has its room above the silhouette at the card's foot.
    l.titleTop = duoOpen ? 0.3 * height : pad ? 400 : l.compact ? 0.33 * height : l.band + 20;
    // The arrows stand inside the card, 5 points from its 30-point frame.
    l.arrowInset = duoOpen ? width * 150 / 744 : pad ? 150 : kFrame + 5;
    // With duoOpen the margin scales with the width and reaches the pad's 200 at width 744.
    l.sideMargin = duoOpen ? width * 200 / 744 : pad ? 200 : 55;
    l.titleMargin = l.compact ? 0.2 * width : 0;
    l.picture = l.compact ? 0.2 * height : 200;
    l.pictureTop = l.titleTop + 39 + (l.compact ? 15 : 50);
    l.descriptionTop = l.pictureTop + l.picture + (l.compact ? 20 : 50);
    return l;
}

QVariantMap PillarsLayout::toMap() const
{
    // The keys are the names QML reads; the struct has no Q_GADGET, so QML could not read its
    // fields directly.
    return {{u"compact"_s, compact},         {u"titleTop"_s, titleTop},
            {u"arrowInset"_s, arrowInset},   {u"sideMargin"_s, sideMargin},
            {u"titleMargin"_s, titleMargin}, {u"picture"_s, picture},
            {u"pictureTop"_s, pictureTop},   {u"descriptionTop"_s, descriptionTop},
            {u"band"_s, band},               {u"frame"_s, frame}};
}

PillarsWideLayout PillarsWideLayout::forHeight(double height)
{
    PillarsWideLayout l;
    l.panelHeight = height - 20;
    l.panelWidth = l.panelHeight * 1024 / 1402;
    // Height 500 gives a panel 480 high and 350.6 wide with a picture of 140.2; at height 1000 the
    // computed 286.3 is cut to 200.
    l.picture = std::clamp(0.4 * l.panelWidth, 80.0, 200.0);
    return l;
}

QVariantMap PillarsWideLayout::toMap() const
{
    return {{u"panelHeight"_s, panelHeight}, {u"panelWidth"_s, panelWidth}, {u"picture"_s, picture}};
}

QString PillarsState::titleOf(int index)
{
    // These texts are more than labels: picture() appends "Piller" to them and opened() logs them,
    // so rewording one changes the picture name and the logged value.
    static const QString titles[kCount] = {u"Faith"_s, u"Salah"_s, u"Fasting"_s, u"Charity"_s,
                                           u"Hajj (Pilgrim)"_s};
    return titles[std::clamp(index, 0, kCount - 1)];
}

QString PillarsState::descriptionOf(int index)
{
    static const QString descriptions[kCount] = {
        u"The faith of Islam, as highlighted in the Quran, centers on the belief in one God and provides guidance for humanity, emphasizing righteous deeds, compassion, mercy and the significance of the Day of Judgment."_s,
        u"The practice of Salah (Namaz), as emphasized in the Quran, is a fundamental act of worship in Islam,providing spiritual discipline and a direct connection with Allah,performed five times daily to maintain mind fulness of faith and righteousness."_s,
        u"The practice of fasting, as emphasized in the Quran, is a fundamental aspect of Islam, observed during the month of Ramadan, promoting self-discipline,spiritual growth, empathy for the less fortunate and a closer connection to Allah."_s,
        u"The practice of charity, as emphasized in the Quran, is a fundamental aspect of Islam, promoting social justice and compassion by encouraging believers to support the needy, purify their wealth and maintain a sense of community and equality."_s,
        u"The practice of Hajj, as emphasized in the Quran, is a fundamental pillar of Islam, requiring a pilgrimage to Mecca at least once in a lifetime for those who are able, fostering a sense of unity, spiritual renewal and equality among Muslims."_s,
    };
    return descriptions[std::clamp(index, 0, kCount - 1)];
}

void PillarsState::setStartIndex(int index)
{
    m_start = std::clamp(index, 0, kCount - 1);
    m_index = m_start;
    emit indexChanged();
}

void PillarsState::opened()
{
    // Logs the start pillar and not the current one, so the start index has to be set before this
    // call.
    FirAnalytics::logEvent(u"five_pillars_of_islam_page_visit"_s, {{u"Piller Name"_s, titleOf(m_start)}});
}

void PillarsState::previous()
{
    if (m_index <= 0)
        return;
    --m_index;
    emit indexChanged();
}

void PillarsState::next()
{
    if (m_index >= kCount - 1)
        return;
    ++m_index;
    emit indexChanged();
}

QVariantMap PillarsState::layout(double height, double width, bool pad, bool duoOpen)
{
    return PillarsLayout::normal(height, width, pad, duoOpen).toMap();
}

double PillarsState::silhouetteTop(double cardWidth, double cardHeight, bool pad, bool alignTop)
{
    // The pictures' sizes and the top of their silhouettes (minarets included).
    const double pictureWidth = pad ? 768 : 390;
    const double pictureHeight = pad ? 1024 : 844;
    const double silhouette = pad ? 750 : 688;
    // The larger ratio makes the picture cover the card in both directions. A phone card of 390 by
    // 744 gives scale 1: centred, the picture's top is at -50 and the silhouette at 638; aligned
    // to the top, the silhouette is at 688.
    const double scale = std::max(cardWidth / pictureWidth, cardHeight / pictureHeight);
    const double top = alignTop ? 0 : (cardHeight - pictureHeight * scale) / 2;
    return top + silhouette * scale;
}

QVariantMap PillarsState::wideLayout(double height)
{
    return PillarsWideLayout::forHeight(height).toMap();
}
