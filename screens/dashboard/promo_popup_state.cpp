/*
 * Runs a marketing pop-up from hand-over to closing. showPromoPopup parks the configuration in a
 * table under a fresh id, and the new pop-up takes it out through setConfigurationId. start then
 * drives one linear progress value from 0 to 1 and fetches the image; slide and dim are curves
 * computed from that progress on reading. dismiss plays the animation backwards from wherever it
 * stands and asks the view to close when it ends. After a dismissal, start and a second dismiss do
 * nothing.
 */
#include "promo_popup_state.h"

#include "promo_image_cache.h"
#include "core/app_font.h"
#include "core/navigation/navigator.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQmlEngine>
#include <cmath>

namespace {
const double kOmega = 12 * std::sqrt(0.4375);
double springEasing(qreal t) { return PromoPopupState::spring(t); }

// Configurations on their way to the pop-up being created.
QHash<int, PromoPopupConfiguration> &handedOver()
{
    static QHash<int, PromoPopupConfiguration> table;
    return table;
}
} // namespace

PromoPopupState::PromoPopupState(QObject *parent) : QObject(parent)
{
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        emit progressChanged();
    });
}

PromoPopupState::~PromoPopupState()
{
    m_controller.stop();
}

double PromoPopupState::spring(double t)
{
    // Without this the formula would end near 0.9999, a hair below the resting place. On the way
    // it passes 1 from about t = 0.3, so the card overshoots a little (about 1.03 at t = 0.4) and
    // settles back.
    if (t >= 1)
        return 1;
    if (t <= 0)
        return 0;
    return 1 - std::exp(-9 * t) * (std::cos(kOmega * t) + (8.5 / kOmega) * std::sin(kOmega * t));
}

QEasingCurve PromoPopupState::slideCurve()
{
    QEasingCurve curve;
    curve.setCustomType(&springEasing);
    return curve;
}

std::optional<QColor> PromoPopupState::promoColorFromHex(const QString &text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char('#'));
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s = s.mid(2);
    qsizetype digits = 0;
    while (digits < s.size() && digits < 16 && isxdigit(s.at(digits).toLatin1()))
        ++digits;
    if (digits == 0 || (s.size() != 6 && s.size() != 8))
        return std::nullopt;
    bool ok = false;
    const quint64 v = s.left(digits).toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Length picks the layout: six digits are RGB, so F78247 gives 247, 130, 71; eight carry alpha
    // in the lowest byte, which fromRgb takes last as well.
    if (s.size() == 6)
        return QColor::fromRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    return QColor::fromRgb(int((v >> 24) & 0xFF), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

void PromoPopupState::setConfiguration(const PromoPopupConfiguration &configuration)
{
    m_config = configuration;
    emit configurationChanged();
}

void PromoPopupState::setConfigurationId(int id)
{
    if (id == m_configurationId)
        return;
    m_configurationId = id;
    // An entry is taken out once; an unknown id keeps the present configuration. Ids start at 1,
    // so the first real one never equals the initial 0.
    if (const auto it = handedOver().find(id); it != handedOver().end()) {
        m_config = *it;
        handedOver().erase(it);
    }
    emit configurationChanged();
}

QColor PromoPopupState::buttonColor() const
{
    return promoColorFromHex(m_config.buttonColorHex).value_or(QColor::fromRgba(kDefaultButton));
}

double PromoPopupState::titleSize(const QString &text, double width)
{
    // 0.5 is exact in binary, so the loop does reach 10.
    for (double size = 20; size >= 10; size -= 0.5) {
        const QFont font = AppFont::system(size, {{QStringLiteral("weight"), 700}});
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return size;
    }
    return 10;
}

void PromoPopupState::start()
{
    if (m_dismissed || m_controller.state() == QAbstractAnimation::Running || m_progress > 0)
        return;
    m_controller.setDuration(kShowMs);
    m_controller.setEasingCurve(QEasingCurve::Linear);
    m_controller.setDirection(QAbstractAnimation::Forward);
    m_controller.start();
    loadImage();
}

void PromoPopupState::loadImage()
{
    if (m_imageStarted || m_config.imageURL.isEmpty())
        return;
    m_imageStarted = true;
    m_imageState = QStringLiteral("loading");
    emit imageChanged();
    QPointer<PromoPopupState> self(this);
    // The lambda captures nothing: its closure dies with this statement, while parameters are kept
    // in the coroutine frame across the co_await. The QPointer tells whether the pop-up was
    // destroyed during the download.
    [](QPointer<PromoPopupState> self, QString link) -> QCoro::Task<void> {
        const std::optional<QString> file = co_await PromoImageCache::fetch(link);
        if (!self)
            co_return;
        self->m_imageState = file ? QStringLiteral("image") : QStringLiteral("grey");
        self->m_imageSource = file ? QUrl::fromLocalFile(*file) : QUrl();
        emit self->imageChanged();
    }(self, m_config.imageURL);
}

void PromoPopupState::imageFailed()
{
    m_imageState = QStringLiteral("grey");
    emit imageChanged();
}

void PromoPopupState::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    emit dismissedChanged();
    m_controller.stop();
    m_controller.setDuration(kDismissMs);
    m_controller.setEasingCurve(QEasingCurve::Linear);
    m_controller.setStartValue(0.0);
    // Backward runs from the end value to the start value, so the exit begins at the current
    // progress: closed at 0.4, it goes from 0.4 to 0 over the full 300 ms without a jump.
    m_controller.setEndValue(m_progress);
    m_controller.setDirection(QAbstractAnimation::Backward);
    connect(&m_controller, &QVariantAnimation::finished, this, [this] {
        if (m_screen && m_screen->window())
            emit closeRequested();
    }, Qt::SingleShotConnection);
    m_controller.start();
}

void PromoPopupState::tapButton()
{
    if (m_dismissed)
        return;
    if (m_config.onTap)
        m_config.onTap();
    dismiss();
}

bool PromoPopupState::showPromoPopup(QQuickItem *context, const PromoPopupConfiguration &configuration)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine)
        return false;
    static int lastId = 0;
    const int id = ++lastId;
    // Stored before presenting, since the entry is removed again right after that call returns;
    // the pop-up has to take it during creation.
    handedOver().insert(id, configuration);
    const QVariantMap options{{QStringLiteral("animated"), false}};
    const QVariantMap properties{{QStringLiteral("configurationId"), id}};
    const bool shown = Navigator::instance().presentFullScreen(
                           context, QJSValue(QStringLiteral("qrc:/qt/qml/Sumavel/screens/dashboard/PromoPopup.qml")),
                           engine->toScriptValue(options), engine->toScriptValue(properties))
        != nullptr;
    handedOver().remove(id); // taken by the pop-up, or never shown
    return shown;
}
