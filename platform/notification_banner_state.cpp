/*
 * Keeps one notification for the banner, visible while m_id is set: show() replaces the current
 * one, and hiding clears only the id.
 */
#include "notification_banner_state.h"

NotificationBannerState &NotificationBannerState::instance()
{
    static auto *state = new NotificationBannerState;
    return *state;
}

NotificationBannerState *NotificationBannerState::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void NotificationBannerState::show(int id, const QString &title, const QString &body)
{
    m_id = id;
    m_title = title;
    m_body = body;
    emit changed();
}

void NotificationBannerState::tap()
{
    if (!m_id)
        return;
    // Copied first because dismiss() clears m_id; listeners to tapped() find the banner already
    // hidden.
    const int id = *m_id;
    dismiss();
    emit tapped(id);
}

void NotificationBannerState::dismiss()
{
    if (!m_id)
        return;
    m_id.reset();
    emit changed();
}
