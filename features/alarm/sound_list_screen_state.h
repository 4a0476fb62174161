#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AudioPlayer;
class ScreenResult;

// The eleven alarm tones, with the selected one marked.
class SoundListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SoundListScreenState")

public:
    enum Role { NameRole = Qt::UserRole + 1, SelectedRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSelected(const std::optional<QString> &name);

private:
    std::optional<QString> m_selected;
};

// The alarm tone list: the selected tone, the preview player (made on the
// first tap, released when the screen goes) and the "done" and "cancel"
// answers.
class SoundListScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The page's argument: a tone name, or {selectedSoundName, onSelected}.
    Q_PROPERTY(QVariant routeArgs READ routeArgs WRITE setRouteArgs NOTIFY selectedChanged)
    Q_PROPERTY(SoundListModel *tones READ tones CONSTANT)
    Q_PROPERTY(QString selected READ selectedText NOTIFY selectedChanged)
    Q_PROPERTY(QColor theme READ theme CONSTANT)
    // The page, over which a preview that cannot play says why.
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)

public:
    explicit SoundListScreenState(QObject *parent = nullptr);
    ~SoundListScreenState() override;

    void classBegin() override {}
    void componentComplete() override;

    QVariant routeArgs() const { return m_routeArgs; }
    void setRouteArgs(const QVariant &args);
    SoundListModel *tones() { return &m_model; }
    std::optional<QString> selected() const { return m_selected; }
    QString selectedText() const { return m_selected.value_or(QString()); }
    QColor theme() const;

    // A tap on row: it becomes the selected tone and plays, after the
    // previous preview has stopped.
    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void done();
    Q_INVOKABLE void cancel();

    // The asset a tone plays: ":/assets/sounds/alarm/<name>.mp3".
    static QString toneSource(const QString &name);

signals:
    void selectedChanged();
    void screenChanged();
    // Close the page: the chosen tone name, or nothing.
    void closeRequested(const QVariant &tone);

private:
    void stopPreview();
    // Tells the user that the preview cannot play for want of a sound output.
    void tellNoOutput(const QString &error);
    QPointer<QQuickItem> m_screen;
    void releasePlayer();

    QVariant m_routeArgs;
    std::optional<QString> m_selected;
    QJSValue m_onSelected;
    SoundListModel m_model;
    std::unique_ptr<AudioPlayer> m_player;
};

// showSoundList: the tone list as a page sheet over the item's page, the
// given tone selected. The result completes with the chosen tone name
// after "done", with nothing after "cancel" or when the sheet is dragged
// away.
class AlarmSheets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AlarmSheets &instance();
    static AlarmSheets *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE ScreenResult *showSoundList(QQuickItem *context, const QString &tone);

private:
    AlarmSheets() = default;
};
