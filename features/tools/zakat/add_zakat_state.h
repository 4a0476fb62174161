#pragma once

#include "features/tools/tools_routes.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QValidator>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <qcoro/qcorotask.h>

class QQmlComponent;

// Integer value of anything stored or typed: nothing 0, a number its
// integer part, a text its leading "[+-]digits" (blanks before allowed;
// "12abc" 12), 0 for anything else or a prefix too large for 64 bits.
qint64 _longLongValue(const QVariant &value);

// The rule of the amount and price fields: an edit that shortens the text
// always passes; any other edit only when the whole new text is digits,
// at most 12 of them.
class ZakatValueFormatter : public QValidator
{
    Q_OBJECT
    QML_ELEMENT
    // The field's text before the edit (bind it to the field's text).
    Q_PROPERTY(QString previous MEMBER m_previous NOTIFY previousChanged)
public:
    using QValidator::QValidator;
    static bool accepts(const QString &before, const QString &after);
    State validate(QString &input, int &pos) const override;

signals:
    void previousChanged();

private:
    QString m_previous;
};

class AddZakatState;

// The rows of the form below its header card: per section a title row,
// its fixed amount rows and its custom rows.
class ZakatFormModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by AddZakatState")
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "title", "fixed", "custom"
        SectionRole,
        LabelKeyRole,    // fixed rows: the label's key; title rows: the section's key
        TagRole,         // fixed rows 102..119; custom rows their value tag
        FieldIdRole,     // "d<tag>" or "v<s>_<r>"
        NameFieldIdRole, // "n<s>_<r>"
        TextRole,        // the amount field's text
        NameTextRole,    // the custom name field's text
        CardPositionRole, // 0 single, 1 top, 2 middle, 3 bottom
        SwipeKeyRole,     // "custom_<s>_<r>_<generation>"
        CustomIndexRole,
        GapAboveRole, // the space left after the previous section
    };
    Q_ENUM(Role)

    explicit ZakatFormModel(AddZakatState *state) : m_state(state) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void rebuild();

private:
    struct Row
    {
        int kind = 0; // 0 title, 1 fixed, 2 custom
        int section = 0;
        int fixedIndex = -1;
        int customIndex = -1;
        int cardPosition = 0;
    };
    AddZakatState *m_state;
    QList<Row> m_rows;
};

// The zakat form: 18 fixed amounts in six sections, custom items, the
// nisab metal and its price per gram, and the summary recomputed on every
// change; saving inserts a record or writes over the edited one. All of
// its rules are here, testable without a window.
class AddZakatState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *screen MEMBER m_screen NOTIFY screenChanged)
    Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY argsChanged)
    Q_PROPERTY(QQmlComponent *addItemContent MEMBER m_addItemContent NOTIFY addItemContentChanged)
    Q_PROPERTY(ZakatFormModel *rows READ rows CONSTANT)
    Q_PROPERTY(int nisabType READ nisabType NOTIFY changed)
    Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
    Q_PROPERTY(QString thresholdText READ thresholdText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString zakatText READ zakatText NOTIFY changed)
    Q_PROPERTY(QString payableText READ payableText NOTIFY changed)
    Q_PROPERTY(QString activeFieldId READ activeFieldId NOTIFY changed)
    // The "done" bar: while an amount or the price field has the focus.
    Q_PROPERTY(bool toolbarShown READ toolbarShown NOTIFY changed)
    Q_PROPERTY(int customGeneration READ customGeneration NOTIFY changed)
    // The texts of the add-item dialog's two fields.
    Q_PROPERTY(QString dialogName MEMBER m_dialogName NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogValue MEMBER m_dialogValue NOTIFY dialogChanged)

public:
    static constexpr int kSections = 6;
    static constexpr int kLiabilitySection = 5;
    static constexpr int kPriceTag = 999;
    static constexpr double kGoldGrams = 87.48;
    static constexpr double kSilverGrams = 612.36;

    struct FixedField
    {
        int section;
        QString labelKey;
        int tag;
        QString valueKey;
    };
    // The 18 fixed amounts in table order (tags 102..119).
    static const std::array<FixedField, 18> &fixedFields();
    static const QStringList &sectionTitleKeys();
    // "MONEY" ...: the translated section title in upper case.
    Q_INVOKABLE static QString sectionTitle(int section);

    explicit AddZakatState(QObject *parent = nullptr);
    ~AddZakatState() override;

    QVariant args() const { return QVariant::fromValue(m_args); }
    void setArgs(const QVariant &args);
    ZakatFormModel *rows() { return &m_rows; }
    int nisabType() const { return m_nisabType; }
    QString priceText() const { return m_priceText; }
    QString thresholdText() const { return m_thresholdText; }
    QString totalText() const { return m_totalText; }
    QString zakatText() const { return m_zakatText; }
    QString payableText() const { return m_payableText; }
    QString activeFieldId() const { return m_activeFieldId; }
    bool toolbarShown() const { return !m_activeFieldId.isEmpty() && !m_activeFieldId.startsWith(QLatin1Char('n')); }
    int customGeneration() const { return m_customGeneration; }

    qint64 value(const QString &valueKey) const;
    qint64 goldPrice() const { return m_goldPrice; }
    qint64 silverPrice() const { return m_silverPrice; }
    qint64 currentPrice() const { return m_nisabType == 1 ? m_silverPrice : m_goldPrice; }
    double currentGrams() const { return m_nisabType == 1 ? kSilverGrams : kGoldGrams; }
    const QList<QList<QVariantMap>> &customRows() const { return m_customRows; }
    // The text a field shows now (what was typed, else its initial text).
    Q_INVOKABLE QString fieldText(const QString &fieldId) const;

    // The page is shown: the first header state and the visit event.
    Q_INVOKABLE void start();
    // Every text change of a field (price "h", fixed "d<tag>", custom
    // "n<s>_<r>"/"v<s>_<r>").
    Q_INVOKABLE void edited(const QString &fieldId, const QString &text);
    Q_INVOKABLE void _focusChanged(const QString &fieldId, bool hasFocus);
    // Commits the field with the focus and takes the focus from the page.
    Q_INVOKABLE void _endEditing();
    Q_INVOKABLE void _headerBtnClicked(int nisab);
    Q_INVOKABLE void _btnCheckRatesClicked();
    Q_INVOKABLE void _btnAddRowClicked(int section);
    Q_INVOKABLE void _deleteCustomRow(int section, int index);
    Q_INVOKABLE void _btnSaveZakatClicked();

    // The recalculation: stores value under tag (999 the price, 102..119 a
    // fixed amount, anything else nothing) and recomputes every text.
    void _assignValueToVariable(int tag, qint64 value);
    // The zakat owed on a positive net: 2.5 % once it reaches the
    // threshold (price x grams, truncated), else 0.
    double _zakatCalculationMethod(double net) const;
    void _didEndEditing(const QString &fieldId);
    void _clearCustomFields();
    void _updateHeaderState();
    // The confirmed add-item dialog: a non-empty name adds the item.
    void addCustomItem(int section, const QString &name, const QString &valueText);
    QCoro::Task<void> save();
    QCoro::Task<void> addRow(int section);
    QString _customRowsJson() const;
    QList<qint64> _valueList() const;
    // The price search address for the current metal and currency.
    QUrl priceSearchUrl() const;
    static QString currencyCode();

signals:
    void screenChanged();
    void argsChanged();
    void addItemContentChanged();
    void changed();
    void dialogChanged();
    // The page takes the focus from every field.
    void focusCleared();
    // The rows were rebuilt (fresh custom fields).
    void customFieldsCleared();

private:
    friend class ZakatFormModel;
    void _editModeAssignValues();
    void recompute();
    static int customTag(const QString &fieldId);

    QPointer<QQuickItem> m_screen;
    QPointer<QQmlComponent> m_addItemContent;
    AddZakatArgs m_args;
    ZakatFormModel m_rows{this};
    std::array<qint64, 18> m_values{};
    QList<QList<QVariantMap>> m_customRows;
    int m_nisabType = 0;
    qint64 m_goldPrice = 0;
    qint64 m_silverPrice = 0;
    QString m_totalText = QStringLiteral("00");
    QString m_zakatText;
    QString m_payableText = QStringLiteral("0");
    QString m_thresholdText = QStringLiteral("0.00");
    QString m_priceText = QStringLiteral("0");
    QHash<QString, QString> m_fieldTexts;
    QString m_activeFieldId;
    int m_customGeneration = 0;
    QString m_dialogName;
    QString m_dialogValue;
    bool m_saving = false;
};
