/*
 * Turns taps, drags and direct calls into count and round changes, and animates the beads that
 * show them. setGeometry must supply a usable size first, because until then there is no string
 * and no bead to move. A counting step reorders m_beads, whose index is the slot, then starts one
 * spring that carries the beads to their new slots while the bead that changes ends stays hidden.
 * When the spring ends, that bead fades in. Both phases read the same frame clock, which runs only
 * while a motion or a fade exists.
 */
#include "tasbih_counter_state.h"

#include "frame_clock.h"

#include "core/device.h"
#include "core/l10n.h"
#include "features/tools/tools_alert.h"
#include "platform/haptics.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Pads to at least two digits and never cuts: 7 gives "07", 123 stays "123".
QString padded(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}
} // namespace

TasbihCounterState::TasbihCounterState(QObject *parent) : QObject(parent)
{
    m_ownClock = new TimerFrameClock(this);
    setClock(m_ownClock);
}

TasbihCounterState::~TasbihCounterState() = default;

void TasbihCounterState::setClock(FrameClock *clock)
{
    // Without this, setting the same clock again would connect onTick twice, and a replaced clock
    // would go on ticking this object.
    if (m_clock)
        disconnect(m_clock, nullptr, this, nullptr);
    m_clock = clock ? clock : m_ownClock;
    connect(m_clock, &FrameClock::tick, this, &TasbihCounterState::onTick);
    updateClock();
}

QString TasbihCounterState::countText() const { return padded(m_count); }
QString TasbihCounterState::roundText() const { return u"Round: "_s + padded(m_round); }
QString TasbihCounterState::targetText() const { return u"Target: "_s + QString::number(m_target); }

QVariantMap TasbihCounterState::card() const
{
    struct Row
    {
        double count, title, line, margin, inset, button;
    };
    // The title stays well below the count, which it would otherwise squeeze
    // (a tablet's title at 0.23 left the count smaller than itself).
    static constexpr Row rows[] = {{0.35, 0.11, 0.09, 20, 12, 32}, {0.45, 0.15, 0.12, 40, 40, 64},
                                   {0.32, 0.15, 0.08, 28, 40, 64}};
    // The size class is the index here, so the rows must stay in the order of the SizeClass
    // values.
    const Row &r = rows[m_sizeClass];
    return {{u"countRatio"_s, r.count}, {u"titleRatio"_s, r.title}, {u"lineRatio"_s, r.line},
            {u"margin"_s, r.margin},    {u"buttonInset"_s, r.inset}, {u"buttonSize"_s, r.button}};
}

void TasbihCounterState::apply(int count, int round, int target, const QString &title)
{
    m_title = title;
    m_count = count;
    m_target = target;
    m_round = round;
    emit valuesChanged();
    emit repaint();
}

void TasbihCounterState::setGeometry(double width, QSizeF screen, double inset)
{
    const bool padLandscape = Device::isDuoLandscape(screen);
    const double ratio = padLandscape ? 0.36 : 0.25;
    const int sizeClass = !Device::isPad(screen) ? Phone : Device::isDuoOpen(screen) ? PadDuoOpen : Pad;
    m_inset = inset;
    const bool relayout = m_beads.isEmpty() || width != m_width || screen.height() != m_height || ratio != m_ratio
                          || padLandscape != m_padLandscape;
    // Checked apart from the layout inputs: the class depends on the whole screen size and can
    // change while this item's width and the screen's height stay the same.
    if (sizeClass != m_sizeClass) {
        m_sizeClass = sizeClass;
        emit layoutChanged();
    }
    if (!relayout || width <= 0 || screen.height() <= 0)
        return;
    m_width = width;
    m_height = screen.height();
    m_ratio = ratio;
    m_padLandscape = padLandscape;
    // A screen height of 800 gives a card of 200 at ratio 0.25, or 288 at 0.36.
    m_cardHeight = m_height * ratio;
    drawBeads();
    emit layoutChanged();
}

void TasbihCounterState::drawBeads()
{
    m_string = BeadString::layout(m_width, m_height, m_inset, m_cardHeight, m_padLandscape);
    m_beads.clear();
    for (int i = 0; i < BeadString::kBeads; ++i)
        m_beads.append(Bead{i, m_string.rests[i], m_string.slotT[i], m_string.slotT[i], false, 1});
    // The motion and fade are dropped without moveEnded, since the beads they referred to have
    // just been replaced by new ones at rest.
    m_move.reset();
    m_fade.reset();
    m_jumping = -1;
    updateClock();
    emit repaint();
}

double TasbihCounterState::moveValue() const
{
    return m_move ? m_moveValue : 0;
}

// Gives the bead's parameter along the string, where it is drawn at this moment. Halfway through a
// motion from 0.2 to 0.3 this is 0.25. springTo starts from it, so a step that interrupts another
// does not make the beads jump.
double TasbihCounterState::currentT(const Bead &bead) const
{
    if (bead.animating)
        return bead.fromT + (bead.toT - bead.fromT) * moveValue();
    return m_string.nearestT(bead.position);
}

QPointF TasbihCounterState::beadPoint(int i) const
{
    const Bead &bead = m_beads[i];
    if (bead.animating && m_move)
        return m_string.pointAt(bead.fromT + (bead.toT - bead.fromT) * m_moveValue);
    return bead.position;
}

double TasbihCounterState::beadOpacity(int i) const
{
    const Bead &bead = m_beads[i];
    double opacity = bead.opacity;
    // The stored opacity stays 0 during the fade and onTick sets it to 1 at the end. In between it
    // follows elapsed time, so 150 ms of 300 gives 0.5. The clamp covers a paint that comes after
    // the time is up but before the tick.
    if (m_fade && bead.id == m_jumping)
        opacity = (m_clock->nowMs() - m_fade->startMs) / kFadeMs;
    return std::clamp(opacity, 0.0, 1.0);
}

// ---------------------------------------------------------------- gestures

void TasbihCounterState::tapAt(QPointF local)
{
    const QPointF screen = local + QPointF(0, m_inset);
    const double x = screen.x() - m_string.touch.left();
    const double y = screen.y() - m_string.touch.top();
    // Counts from 50 above the curve at this x and anywhere below it. With the curve at y 200, a
    // tap at 151 counts and one at 150 does not.
    if (y > BeadString::curveY(x, m_string.touch.width(), m_string.touch.height()) - kTapBand)
        incrementCounter(true);
}

void TasbihCounterState::panStart()
{
    m_stepped = false;
    m_dragging = true;
    m_drag = 0;
}

void TasbihCounterState::panUpdate(double dx)
{
    if (!m_dragging)
        return;
    m_drag += dx;
    // After its one step a drag still adds up, but moves nothing more until the next panStart.
    if (m_stepped || m_beads.isEmpty())
        return;
    const double length = m_string.estimateLength();
    // Ending a running spring here also starts the fade of its hidden bead, which would otherwise
    // wait for the spring to finish.
    stopMove();
    for (int i = 0; i < m_beads.size(); ++i) {
        const double t0 = m_string.nearestT(m_string.rests[i]);
        // The whole drag is applied to the slot's rest point, not to the last position, so errors
        // do not add up. A drag of 20 on a length of 400 shifts each bead by 0.05, and the clamp
        // holds it at the string's ends.
        const double t = std::clamp(t0 + m_drag / length, 0.0, 1.0);
        m_beads[i].position = m_string.pointAt(t);
        m_beads[i].animating = false;
    }
    emit repaint();
    if (std::abs(m_drag) <= kDragStep)
        return;
    m_stepped = true;
    if (m_drag < 0) {
        animateBeadsIncrement();
        // False because the beads were already moved above; true would send a second bead around
        // and repeat the light impact.
        incrementCounter(false);
        Haptics::lightImpact();
    } else if (m_count >= 1) {
        animateBeadsDecrement();
        decrementCounter();
        Haptics::lightImpact();
    } else {
        // At zero there is nothing to take away, so the beads spring back and nothing is reported.
        // The drag still counts as stepped.
        snapAllBeadsBack();
    }
}

void TasbihCounterState::panEnd()
{
    if (m_dragging && m_drag != 0 && !m_stepped)
        snapAllBeadsBack();
    m_dragging = false;
}

// ---------------------------------------------------------------- counting

void TasbihCounterState::setCurrentCount(int count)
{
    m_count = count;
    emit valuesChanged();
    emit repaint();
    // Also reached when decrementCounter goes back to a full earlier round, not just when counting
    // up.
    if (m_target > 0 && count == m_target)
        Haptics::heavyImpact();
}

void TasbihCounterState::incrementCounter(bool animated)
{
    // The round advances on the count after the target: with target 33, 32 goes to 33 in the same
    // round, and the next count gives 1 in a new round. A target below 1 never ends the round.
    if (m_target < 1 || m_count < m_target) {
        setCurrentCount(m_count + 1);
    } else {
        m_round += 1;
        setCurrentCount(1);
    }
    if (animated) {
        animateBeadsIncrement();
        Haptics::lightImpact();
    }
    emit updated(m_count, m_round);
}

void TasbihCounterState::decrementCounter()
{
    if (m_count >= 2) {
        setCurrentCount(m_count - 1);
    } else if (m_round <= 1) {
        // In the first round the count stops at 0. In a later one it returns to the end of the
        // round before: round 2, count 1 becomes round 1, count 33 for a target of 33.
        setCurrentCount(0);
    } else {
        m_round -= 1;
        setCurrentCount(m_target);
    }
    emit updated(m_count, m_round);
}

void TasbihCounterState::resetTapped()
{
    reset();
}

QCoro::Task<void> TasbihCounterState::reset()
{
    QPointer<TasbihCounterState> self(this);
    int answer = -1;
    if (m_confirm) {
        answer = co_await m_confirm();
    } else {
        const L10n &l10n = L10n::instance();
        const QStringList buttons{l10n.tr(u"cancel"_s), l10n.tr(u"reset"_s)};
        const QString message = l10n.tr(u"Are you sure you want to reset Tasbih?"_s);
        answer = co_await showToolsAlert(m_context, buttons, QString(), 0, message, nullptr, true);
    }
    // The object may be destroyed while the question is open, so self is checked before any member
    // is touched. Cancel (0) and no answer (-1) both change nothing.
    if (answer != 1 || !self)
        co_return;
    m_count = 0;
    m_round = 1;
    emit valuesChanged();
    // The width is -1 until setGeometry has accepted a size, and there is no string to lay out
    // before that.
    if (m_width > 0)
        drawBeads();
    Haptics::mediumImpact();
    emit updated(0, 1);
}

// ---------------------------------------------------------------- animation

void TasbihCounterState::animateBeadsIncrement()
{
    if (m_beads.size() != BeadString::kBeads)
        return;
    // Ids 0 to 8 become 1 to 8, then 0: each remaining bead springs one slot towards the start,
    // and the first reappears in the last slot.
    m_beads.append(m_beads.takeFirst());
    hideJumping(m_beads.last().id);
    springTo(1.2, 180, 28, 0.1, m_beads.last().id);
}

void TasbihCounterState::animateBeadsDecrement()
{
    if (m_beads.size() != BeadString::kBeads)
        return;
    m_beads.prepend(m_beads.takeLast());
    hideJumping(m_beads.first().id);
    springTo(1.2, 180, 28, 0.1, m_beads.first().id);
}

void TasbihCounterState::hideJumping(int id)
{
    // Only one jumping bead is tracked, so the previous one is made visible before its id is lost;
    // otherwise a quick second step would leave it hidden.
    if (m_jumping >= 0 && m_jumping != id) {
        for (Bead &bead : m_beads)
            if (bead.id == m_jumping)
                bead.opacity = 1;
    }
    m_fade.reset();
    m_jumping = id;
    for (Bead &bead : m_beads)
        if (bead.id == id)
            bead.opacity = 0;
}

void TasbihCounterState::springTo(double mass, double stiffness, double damping, double velocity, int jumping)
{
    // From-t of every moving bead before the running motion is replaced.
    QList<double> from;
    for (const Bead &bead : m_beads)
        from.append(currentT(bead));
    for (int i = 0; i < m_beads.size(); ++i) {
        Bead &bead = m_beads[i];
        if (bead.id == jumping) {
            bead.position = m_string.rests[i];
            bead.animating = false;
            continue;
        }
        bead.fromT = from[i];
        bead.toT = m_string.slotT[i];
        bead.animating = true;
    }
    const int generation = ++m_generation;
    m_move = Motion{m_clock->nowMs(), DampedSpring(mass, stiffness, damping, velocity), generation, jumping};
    // Must go back to 0 with the new motion, or the next paint would use the old progress and draw
    // the beads away from their starting points.
    m_moveValue = 0;
    updateClock();
    emit repaint();
}

void TasbihCounterState::snapAllBeadsBack()
{
    springTo(1, 150, 25, 0.2, -1);
}

void TasbihCounterState::stopMove()
{
    if (!m_move)
        return;
    const Motion motion = *m_move;
    moveEnded(motion.generation, motion.jumping);
}

void TasbihCounterState::moveEnded(int generation, int jumping)
{
    if (generation != m_generation)
        return; // a newer step took over
    // Every bead stays where the motion left it.
    for (int i = 0; i < m_beads.size(); ++i) {
        Bead &bead = m_beads[i];
        // Has to run before m_move is reset, because moveValue gives 0 without a motion and the
        // beads would fall back to where they started.
        if (bead.animating)
            bead.position = m_string.pointAt(bead.fromT + (bead.toT - bead.fromT) * moveValue());
        bead.animating = false;
    }
    m_move.reset();
    if (jumping >= 0 && jumping == m_jumping)
        m_fade = Fade{m_clock->nowMs(), jumping};
    updateClock();
    emit repaint();
}

void TasbihCounterState::onTick()
{
    const double now = m_clock->nowMs();
    if (m_move) {
        const double t = (now - m_move->startMs) / 1000.0;
        if (m_move->spring.isDone(t)) {
            // The spring counts as done when it is near its end, so the value is set to exactly 1
            // to land the beads on their slots.
            m_moveValue = 1;
            moveEnded(m_move->generation, m_move->jumping);
        } else {
            m_moveValue = m_move->spring.position(t);
        }
    }
    if (m_fade && now - m_fade->startMs >= kFadeMs) {
        const int bead = m_fade->bead;
        m_fade.reset();
        for (Bead &b : m_beads)
            if (b.id == bead)
                b.opacity = 1;
        if (m_jumping == bead)
            m_jumping = -1;
    }
    updateClock();
    emit repaint();
}

void TasbihCounterState::updateClock()
{
    if (m_clock)
        m_clock->setRunning(m_move.has_value() || m_fade.has_value());
}
