/*
 * Lets the user choose an alarm tone by ear. The route argument sets the first selection; a tap
 * then moves it, in this state and in the model alike, and plays the tone on a player that later
 * taps reuse. done() and cancel() silence and release the player before they ask for the page to
 * close, and only done() hands over the tone. AlarmSheets opens the same page as a sheet and
 * returns its result object.
 */
#include "sound_list_screen_state.h"
#include "base/log_categories.h"

#include "alarm_record.h"
#include "alarm_routes.h"
#include "core/l10n.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_map.h"
#include "core/prefs.h"
#include "platform/audio_player.h"
#include "services/fir_analytics.h"

#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

int SoundListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which would be a row, has no children.
    return parent.isValid() ? 0 : AlarmRecord::kToneCount;
}

QVariant SoundListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= AlarmRecord::kToneCount)
        return {};
    const QString name = AlarmRecord::toneNames().at(index.row());
    switch (role) {
    case NameRole:
        return name;
    case SelectedRole:
        // With no selection the optional is empty and equals no name, so no row is marked.
        return m_selected == name;
    default:
        return {};
    }
}

QHash<int, QByteArray> SoundListModel::roleNames() const
{
    return {{NameRole, "name"}, {SelectedRole, "selected"}};
}

void SoundListModel::setSelected(const std::optional<QString> &name)
{
    if (name == m_selected)
        return;
    m_selected = name;
    // Both the old and the new row change, so the whole range is announced, for the one role that
    // differs.
    emit dataChanged(index(0), index(AlarmRecord::kToneCount - 1), {SelectedRole});
}

SoundListScreenState::SoundListScreenState(QObject *parent)
    : QObject(parent)
{
}

SoundListScreenState::~SoundListScreenState()
{
    // Covers a page that goes away without done() or cancel(), which would otherwise leave the
    // preview playing.
    releasePlayer();
}

void SoundListScreenState::componentComplete()
{
    FirAnalytics::logEvent(u"alarms_sound_page_visit"_s);
}

void SoundListScreenState::setRouteArgs(const QVariant &args)
{
    m_routeArgs = args;
    const SoundListArgs parsed = SoundListArgs::fromArgs(args);
    m_selected = parsed.selectedSoundName;
    m_onSelected = parsed.onSelected;
    // The model keeps its own copy of the selection, so the two must be set together, here and in
    // tap().
    m_model.setSelected(m_selected);
    emit selectedChanged();
}

QColor SoundListScreenState::theme() const
{
    return Prefs::instance().themeInk();
}

QString SoundListScreenState::toneSource(const QString &name)
{
    return u":/assets/sounds/alarm/"_s + name + u".mp3"_s;
}

void SoundListScreenState::tap(int row)
{
    const QStringList names = AlarmRecord::toneNames();
    if (row < 0 || row >= names.size())
        return;
    // The choice is made before any playing, so a tone stays selected even when its preview fails.
    m_selected = names[row];
    m_model.setSelected(m_selected);
    emit selectedChanged();

    // The player is made once and its failed signal connected once. If none can be made, the
    // pointer stays null and the next tap tries again.
    if (!m_player) {
        m_player = AudioPlayer::create();
        if (!m_player) {
            qCWarning(lcPrayer).noquote() << u"SoundList play: no audio player"_s;
            return;
        }
        connect(m_player.get(), &AudioPlayer::failed, this, [this](const QString &error) {
            AudioPlayer::logFailure(u"SoundList play: "_s, error);
            tellNoOutput(error);
        });
    }
    QString error;
    // When the previous preview cannot be stopped, the new one is not started.
    if (!m_player->stop(&error)) {
        qCWarning(lcPrayer).noquote() << u"SoundList play: "_s + error;
        return;
    }
    if (!m_player->play(toneSource(names[row]), &error)) {
        AudioPlayer::logFailure(u"SoundList play: "_s, error);
        tellNoOutput(error);
    }
}

void SoundListScreenState::tellNoOutput(const QString &error)
{
    // Only a missing sound output is told to the user; other failures end in the log. The page
    // pointer is null once the page is gone, and then there is nothing to show the alert over.
    if (error != AudioPlayer::noOutputError() || !m_screen)
        return;
    const L10n &l10n = L10n::instance();
    Navigator::instance().showSimpleAlert(m_screen, QJSValue(l10n.tr(u"Ok"_s)), QJSValue(l10n.tr(u"sound_no_audio_output"_s)),
                                          QJSValue(QString()), QJSValue());
}

void SoundListScreenState::stopPreview()
{
    if (m_player)
        m_player->stop();
}

void SoundListScreenState::releasePlayer()
{
    // May run twice, as after done() and again in the destructor; the second call finds no player
    // and returns.
    if (!m_player)
        return;
    m_player->stop();
    m_player->release();
    m_player.reset();
}

void SoundListScreenState::done()
{
    stopPreview();
    // The callback runs only when a tone is selected and the route argument brought a function.
    // The preview is stopped first, so it is silent while the callback runs.
    if (m_selected && m_onSelected.isCallable())
        m_onSelected.call({QJSValue(*m_selected)});
    releasePlayer();
    // Without a selection this sends an invalid QVariant, the same answer as cancel().
    emit closeRequested(m_selected ? QVariant(*m_selected) : QVariant());
}

void SoundListScreenState::cancel()
{
    stopPreview();
    releasePlayer();
    emit closeRequested(QVariant());
}

AlarmSheets &AlarmSheets::instance()
{
    // Created on first use and never deleted, so the reference stays valid until the process ends.
    static auto *sheets = new AlarmSheets;
    return *sheets;
}

AlarmSheets *AlarmSheets::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine would otherwise take ownership of the singleton and delete it along with
    // itself.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

ScreenResult *AlarmSheets::showSoundList(QQuickItem *context, const QString &tone)
{
    QJSEngine *engine = qjsEngine(context);
    if (!context || !engine)
        return nullptr;
    QJSValue properties = engine->newObject();
    // A plain tone name carries no callback, so the choice comes back through the returned
    // ScreenResult.
    properties.setProperty(u"routeArgs"_s, tone);
    const QString source = RoutePage::of(u"features/alarm/SoundListScreen.qml"_s).source().toString();
    return Navigator::instance().presentPageSheet(context, QJSValue(source), QJSValue(), properties);
}
