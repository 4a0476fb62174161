#pragma once

#include "bead_string.h"
#include "damped_spring.h"

#include <QObject>
#include <QVariantMap>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class FrameClock;

// The bead counter's state: what the card shows (title, count, round,
// target), the string and its nine beads, the gestures that count (a tap
// near the string, one step per horizontal drag) and the spring animations
// of the beads, on an injectable frame clock. Every change the user makes
// is reported through updated(count, round).
class TasbihCounterState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by TasbihCounter")
    Q_PROPERTY(QString title READ title NOTIFY valuesChanged)
    Q_PROPERTY(int count READ count NOTIFY valuesChanged)
    Q_PROPERTY(int round READ round NOTIFY valuesChanged)
    Q_PROPERTY(int target READ target NOTIFY valuesChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY valuesChanged)
    Q_PROPERTY(QString roundText READ roundText NOTIFY valuesChanged)
    Q_PROPERTY(QString targetText READ targetText NOTIFY valuesChanged)
    Q_PROPERTY(double cardHeight READ cardHeight NOTIFY layoutChanged)
    Q_PROPERTY(int sizeClass READ sizeClass NOTIFY layoutChanged)
    // The card's proportions for the size class: count, title and line font
    // ratios (of the card height), margin, button inset and button size.
    Q_PROPERTY(QVariantMap card READ card NOTIFY layoutChanged)

public:
    enum SizeClass { Phone = 0, Pad = 1, PadDuoOpen = 2 };

    struct Bead
    {
        int id = 0; // which of the nine it is, whatever its slot
        QPointF position;
        double fromT = 0;
        double toT = 0;
        bool animating = false;
        double opacity = 1;
    };

    static constexpr double kDragStep = 30;
    static constexpr double kTapBand = 50;
    static constexpr double kFadeMs = 300;

    explicit TasbihCounterState(QObject *parent = nullptr);
    ~TasbihCounterState() override;

    QString title() const { return m_title; }
    int count() const { return m_count; }
    int round() const { return m_round; }
    int target() const { return m_target; }
    QString countText() const;
    QString roundText() const;
    QString targetText() const;
    double cardHeight() const { return m_cardHeight; }
    int sizeClass() const { return m_sizeClass; }
    QVariantMap card() const;

    // The owner's values; no report, no haptic impact.
    Q_INVOKABLE void apply(int count, int round, int target, const QString &title);

    // The counter's area: available width, the screen's size and the
    // distance from the top of the screen to the area. Lays out again when
    // the width, height, card ratio or pad-landscape flag changed.
    void setGeometry(double width, QSizeF screen, double inset);
    double inset() const { return m_inset; }
    const BeadString &string() const { return m_string; }
    const QList<Bead> &beads() const { return m_beads; }
    // Where a bead is drawn now (screen coordinates) and its opacity.
    QPointF beadPoint(int i) const;
    double beadOpacity(int i) const;
    // The id of the jumping bead, -1 for none.
    int jumpingBead() const { return m_jumping; }
    int generation() const { return m_generation; }
    bool moving() const { return m_move.has_value(); }
    bool fading() const { return m_fade.has_value(); }

    // Gestures, points in the counter's own coordinates.
    void tapAt(QPointF local);
    void panStart();
    void panUpdate(double dx);
    void panEnd();

    // One count without a tap (the keyboard's Space, a screen reader's press).
    Q_INVOKABLE void countOne() { incrementCounter(true); }

    // The card's reset button: asks, then counts from zero.
    Q_INVOKABLE void resetTapped();
    QCoro::Task<void> reset();

    // How the reset is confirmed: the tools alert by default (the index of
    // the button pressed: 0 cancel, 1 reset).
    using Confirm = std::function<QCoro::Task<int>()>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setContext(QQuickItem *context) { m_context = context; }
    // The clock of the animations; the display's clock by default. Not owned.
    void setClock(FrameClock *clock);

    void incrementCounter(bool animated);
    void decrementCounter();

signals:
    void valuesChanged();
    void layoutChanged();
    void repaint();
    void updated(int count, int round);

private:
    struct Motion
    {
        double startMs = 0;
        DampedSpring spring;
        int generation = 0;
        int jumping = -1;
    };
    struct Fade
    {
        double startMs = 0;
        int bead = -1;
    };

    void drawBeads();
    void setCurrentCount(int count);
    void animateBeadsIncrement();
    void animateBeadsDecrement();
    void hideJumping(int bead);
    void springTo(double mass, double stiffness, double damping, double velocity, int jumping);
    void snapAllBeadsBack();
    void stopMove();
    void moveEnded(int generation, int jumping);
    void onTick();
    void updateClock();
    double moveValue() const;
    double currentT(const Bead &bead) const;

    QString m_title = QStringLiteral("Subhan Allah");
    int m_count = 0;
    int m_round = 1;
    int m_target = 33;

    double m_width = -1, m_height = -1, m_ratio = 0, m_inset = 0;
    bool m_padLandscape = false;
    double m_cardHeight = 0;
    int m_sizeClass = Phone;
    BeadString m_string;
    QList<Bead> m_beads; // in slot order
    int m_jumping = -1;  // the id of the jumping bead, -1 for none

    bool m_dragging = false;
    bool m_stepped = false;
    double m_drag = 0;

    std::optional<Motion> m_move;
    double m_moveValue = 0;
    std::optional<Fade> m_fade;
    int m_generation = 0;

    QPointer<QQuickItem> m_context;
    Confirm m_confirm;
    FrameClock *m_clock = nullptr;
    FrameClock *m_ownClock = nullptr;
};
