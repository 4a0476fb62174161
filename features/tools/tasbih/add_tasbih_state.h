#pragma once

#include "features/tools/tools_routes.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcoro/qcorotask.h>

// What an edit of a text field changed: the inserted text replaced the old
// text's [position, end).
struct TextChange
{
    int position = 0;
    int end = 0;
    QString inserted;
    bool operator==(const TextChange &) const = default;
};

// The tasbih editor: creates a tasbih or edits the title, target and type
// of one, on a map in the earlier version's format that its caller (or the
// store) turns into a record on save.
class AddTasbihState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString titleField READ titleField NOTIFY titleFieldChanged)
    Q_PROPERTY(QString targetField READ targetField NOTIFY targetFieldChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY changed)
    Q_PROPERTY(bool pickerShown READ pickerShown NOTIFY changed)
    Q_PROPERTY(int pickerStartRow READ pickerStartRow NOTIFY changed)
    Q_PROPERTY(int pickerGeneration READ pickerGeneration NOTIFY changed)
    Q_PROPERTY(QStringList typeLabels READ typeLabels NOTIFY changed)

public:
    static constexpr int kTitleLimit = 15;
    static constexpr int kTargetLimit = 5;

    explicit AddTasbihState(QObject *parent = nullptr);

    // The type keys in wheel order.
    static const QStringList &typeKeys();
    // Spaces shown as no-break spaces, and read back.
    static QString toField(const QString &text);
    static QString fromField(const QString &text);
    // The common prefix gives the position, the common suffix of what is
    // left the end.
    static TextChange change(const QString &before, const QString &after);
    // The title rules: a deletion passes; an insertion is refused when it is
    // a space at the start, starts beyond position 14, or holds anything
    // but A-Z, a-z, 0-9 and spaces. Both texts as shown in the field.
    static bool titleEditAccepted(const QString &before, const QString &after);
    // The target rule: a deletion passes; an insertion that makes the text
    // longer than 5 characters is refused.
    static bool targetEditAccepted(const QString &before, const QString &after);
    // At least one character other than "0", and not blank.
    static bool targetValid(const QString &target);
    // The first rule a save breaks, as its message key; empty when none.
    static QString saveProblem(const QString &titleField, const QString &targetField);

    QVariant args() const { return QVariant::fromValue(m_args); }
    void setArgs(const QVariant &args);
    bool editing() const { return m_args.edit; }
    QString titleField() const { return m_title; }
    QString targetField() const { return m_target; }
    QString typeLabel() const { return m_typeLabel; }
    bool pickerShown() const { return m_pickerShown; }
    int pickerStartRow() const { return m_pickerStart; }
    int pickerGeneration() const { return m_pickerGeneration; }
    QStringList typeLabels() const;
    const QVariantMap &dict() const { return m_dict; }

    // The page is shown: the visit.
    Q_INVOKABLE void start();
    // A field's new text; a refused edit keeps (and shows again) the old one.
    // Takes the field's text after an edit, with the cursor there; returns
    // where the cursor belongs in the text shown afterwards.
    Q_INVOKABLE int editTitle(const QString &text, int cursor = -1);
    Q_INVOKABLE void editTarget(const QString &text);
    // A field lost its focus: its text goes into the map.
    Q_INVOKABLE void titleEditingEnded();
    Q_INVOKABLE void targetEditingEnded();
    // The picker: open, scrolled to a row, done, cancel.
    Q_INVOKABLE void openPicker();
    Q_INVOKABLE void pickerScrolled(int row);
    Q_INVOKABLE void pickerDone();
    Q_INVOKABLE void pickerCancel();
    // The bar's save button.
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveNow();

signals:
    void screenChanged();
    void changed();
    void titleFieldChanged();
    void targetFieldChanged();

private:
    void closePicker();

    QPointer<QQuickItem> m_screen;
    AddTasbihArgs m_args;
    QVariantMap m_dict;
    QString m_title;
    QString m_target;
    QString m_typeLabel;
    bool m_pickerShown = false;
    int m_pickerStart = 0;
    int m_pickerGeneration = 0;
    std::optional<int> m_chosen;
};
