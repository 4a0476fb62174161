#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

// One group of suggested questions.
struct QuestionGroup
{
    QString title;
    QStringList items;
    bool operator==(const QuestionGroup &other) const = default;
};

// The groups of a suggestions file: a JSON array of {"title", "items"}.
// Elements that are not objects are skipped; a title that is not a text is
// empty; items that are missing, not an array or hold anything but texts
// give no questions. Text that is not a JSON array gives no groups.
QList<QuestionGroup> parseQuestionGroups(const QByteArray &json);

class QuestionGroupsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by QuranAIScreenState")
public:
    enum Role { TitleRole = Qt::UserRole + 1, ItemsRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<QuestionGroup> &groups() const { return m_groups; }
    void setGroups(const QList<QuestionGroup> &groups);

private:
    QList<QuestionGroup> m_groups;
};

// The assistant's start page: suggestions, the question box and the send
// sequence that makes a room and opens it.
class QuranAIScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QuestionGroupsModel *groups READ groups CONSTANT)
    Q_PROPERTY(QString question READ question WRITE setQuestion NOTIFY changed)
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool rightAligned READ rightAligned NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)

public:
    static constexpr auto kTemplateKey = "questionstemplate";
    static constexpr auto kAsset = ":/assets/data/Questions.json";
    static inline const QString kPrompt = QStringLiteral("What would you like to ask?");

    explicit QuranAIScreenState(QObject *parent = nullptr);
    ~QuranAIScreenState() override;

    QuestionGroupsModel *groups() { return &m_groups; }
    QString question() const { return m_question; }
    void setQuestion(const QString &text);
    QString labelText() const { return m_labelText; }
    QString placeholder() const { return m_placeholder; }
    bool ready() const { return m_ready; }
    bool sending() const { return m_sending; }
    bool editing() const { return m_editing; }
    bool rightAligned();
    std::optional<QString> roomId() const { return m_roomId; }
    // Why the last question could not be sent (no network, no assistant in
    // this build), shown with a retry; empty otherwise.
    QString failure() const;

    // Where the suggestions file is read from (tests use their own).
    static void setAssetPath(const QString &path);

    Q_INVOKABLE void start();
    Q_INVOKABLE void focusChanged(bool focused);
    Q_INVOKABLE void didSelect(const QString &suggestion);
    Q_INVOKABLE void sendClicked();
    // Sends the question that could not be sent again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void back();

    void _viewWillAppear();
    void _getQuestionsList();
    void _endEditing();

signals:
    void screenChanged();
    void changed();
    void releaseFocus();

private:
    bool shown() const { return !m_screen.isNull(); }
    QCoro::Task<void> _askQuestion();
    QCoro::Task<void> reappearAfter(QObject *opened);

    QPointer<QQuickItem> m_screen;
    QuestionGroupsModel m_groups;
    QString m_question;
    QString m_labelText;
    QString m_placeholder = kPrompt;
    std::optional<QString> m_asked;
    std::optional<QString> m_roomId;
    bool m_ready = true;
    bool m_sending = false;
    bool m_editing = false;
    enum class Failure { None, Offline, NotSetUp };
    Failure m_failure = Failure::None;
    std::optional<QString> m_strLang;
};
