#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ScreenResult;

// The rows of the tasbih list: the store's records in its order.
class TasbihListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by TasbihScreenState")
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, TypeRole, LastRecitedRole, TypeIndexRole, ImageRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reload();

private:
    struct Row
    {
        QString id;
        QString title;
        QString type;
        QString lastRecited;
        int typeIndex = 0;
    };
    QList<Row> m_rows;
};

// The state of the tasbih list: the sync when it appears while signed in,
// the sign-in prompt while signed out, and the row actions (count, add,
// delete).
class TasbihScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(TasbihListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString promptText READ promptText NOTIFY changed)

public:
    explicit TasbihScreenState(QObject *parent = nullptr);
    ~TasbihScreenState() override;

    TasbihListModel *rows() { return &m_rows; }
    static bool signedIn();
    bool empty() const { return m_rows.rowCount() == 0; }
    // The sign-in prompt as styled text: tr("Log in!") in medium weight and
    // the theme colour, then the rest in the regular font.
    static QString promptText();

    // The page is shown: the appear step after the first frame.
    Q_INVOKABLE void start();
    // A tap on the row at this position: its counter.
    Q_INVOKABLE void openRow(int row);
    // The add button: the editor.
    Q_INVOKABLE void add();
    // The row's delete action, by the record's id (its position is looked
    // up when the delete runs); completes when the delete is done.
    Q_INVOKABLE ScreenResult *deleteRow(const QString &id);
    // The sign-in prompt.
    Q_INVOKABLE void login();

    QCoro::Task<void> appear();

signals:
    void screenChanged();
    void changed();

private:
    void refresh();
    void rebuild();
    QCoro::Task<void> runDelete(QString id, QPointer<ScreenResult> done);
    QCoro::Task<void> reappearAfter(QObject *opened);
    QCoro::Task<void> loginFlow();
    QCoro::Task<void> syncWithHud();
    bool shown() const { return !m_screen.isNull(); }

    QPointer<QQuickItem> m_screen;
    TasbihListModel m_rows;
    bool m_refreshQueued = false;
};
