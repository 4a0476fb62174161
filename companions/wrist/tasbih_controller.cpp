/*
 * Counts taps up to a target and saves the count after each tap and reset, so it carries on after
 * a restart. The constructor loads only the numbers; the two label texts stay empty until
 * didBecomeActive() fills them.
 */
#include "tasbih_controller.h"

#include "wrist_store.h"

#include <limits>

namespace {
const QString kCount = QStringLiteral("TasbihCount");
const QString kTarget = QStringLiteral("TasbihTarget");

// A stored decimal integer; anything else (absent, not text, not a number) reads 0.
int decimal(const std::optional<QString> &text)
{
    bool ok = false;
    const int value = text ? text->toInt(&ok, 10) : 0;
    return ok ? value : 0;
}
} // namespace

TasbihController::TasbihController(WristStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    if (m_store->contains(kCount)) {
        m_countTasbih = decimal(m_store->text(kCount));
        m_targetTashbih = decimal(m_store->text(kTarget));
    } else {
        // On a first run the stored defaults equal the members' initial values, 0 and 33, so
        // memory and store agree.
        m_store->setText(kCount, QStringLiteral("0"));
        m_store->setText(kTarget, QStringLiteral("33"));
    }
}

void TasbihController::didBecomeActive()
{
    m_lblCount = QString::number(m_countTasbih);
    m_lblTarget = QString::number(m_targetTashbih);
    emit countChanged();
}

void TasbihController::handleTapGesture()
{
    // Stops at the largest int, since going past it would be undefined behaviour.
    if (m_countTasbih < std::numeric_limits<int>::max())
        ++m_countTasbih;
    setCountLales();
}

void TasbihController::setCountLales()
{
    // The target itself is still shown: with 33, the tap after 33 makes 34, which becomes 1 before
    // it is displayed and saved.
    if (m_countTasbih > m_targetTashbih)
        m_countTasbih = 1;
    m_lblCount = QString::number(m_countTasbih);
    m_store->setText(kCount, m_lblCount);
    emit countChanged();
}

void TasbihController::btnResetClicked()
{
    m_countTasbih = 0;
    m_lblCount = QStringLiteral("0");
    m_store->setText(kCount, m_lblCount);
    emit countChanged();
}
