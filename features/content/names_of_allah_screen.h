#pragma once

#include "content_common.h"

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AudioPlayer;
class QPropertyAnimation;

// The rows of the names: number from 1, the translated name and meaning,
// the Arabic name, whether the row's recitation exists and plays.
class AllahNamesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by NamesOfAllahState")
public:
    enum Role { NumberRole = Qt::UserRole + 1, TitleRole, MeaningRole, ArabicRole, HasSoundRole, PlayingRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setNames(const QList<PlistDict> &names);
    void setPlaying(int row);
    const QList<PlistDict> &names() const { return m_names; }

private:
    QList<PlistDict> m_names;
    QList<bool> m_hasSound;
    int m_playing = -1;
};

// The state of the 99 names: the names from allahNames.plist and the
// recitation sequence: a name plays, and when it ends the next one is
// brought into view (to the middle, in 300 ms) and plays, up to the last.
class NamesOfAllahState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The scrolling list (a Flickable).
    Q_PROPERTY(QQuickItem *list MEMBER m_list NOTIFY listChanged)
    Q_PROPERTY(AllahNamesModel *rows READ rows CONSTANT)
    Q_PROPERTY(int playingIndex READ playingIndex NOTIFY playingChanged)
    Q_PROPERTY(int sequenceIndex READ sequenceIndex NOTIFY playingChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    static constexpr int kScrollMs = 300;
    static constexpr int kPlayAfterScrollMs = 500;

    explicit NamesOfAllahState(QObject *parent = nullptr);
    ~NamesOfAllahState() override;

    AllahNamesModel *rows() { return &m_rows; }
    int playingIndex() const { return m_playing; }
    int sequenceIndex() const { return m_sequence; }
    bool empty() const { return m_loaded && m_rows.rowCount() == 0; }

    // "sounds/<i + 1>.mp3" under the assets.
    static QString soundPath(int row);

    Q_INVOKABLE void start();
    // The drawn row i (its key): the view registers each row it makes.
    Q_INVOKABLE void setRowItem(int row, QQuickItem *item);
    Q_INVOKABLE void playAllahName(int row);
    // True when any part of row i lies inside the list's visible area.
    Q_INVOKABLE bool isRowVisible(int row) const;

    void _didFinishPlaying();

signals:
    void listChanged();
    void playingChanged();
    void emptyChanged();

private:
    void load();
    void setIndices(int playing, int sequence);
    void disposePlayer();
    void scrollToMiddle(int row);

    QPointer<QQuickItem> m_list;
    AllahNamesModel m_rows;
    QHash<int, QPointer<QQuickItem>> m_rowItems;
    int m_playing = -1;
    int m_sequence = 0;
    bool m_loaded = false;
    bool m_started = false;
    std::unique_ptr<AudioPlayer> m_player;
    QTimer m_afterScroll;
    int m_pendingRow = -1;
    QPointer<QPropertyAnimation> m_scroll;
};
