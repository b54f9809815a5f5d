#pragma once

#include "contacts/recipient.h"
#include "dictionaries/dictionaries.h"
#include "widgets/boxbinding.h"

#include <QDialog>

#include <functional>
#include <optional>

struct Refusal;
struct WriteConflict;
class CargoChargeHandler;
class DataGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class RecordSet;
class TFrm_Data;

// "新增交易记录" / "保存交易记录": a freight bill of the current customer with its cargo
// lines. The lines stay in the data module's line set until the bill is saved; closing the
// window always brings the current bill's stored totals in line with its stored lines.
class TFrm_AddBill : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    using RecipientPick = std::function<std::optional<Recipient>(QWidget *parent)>;
    using BankPick = std::function<std::optional<BankChoice>(QWidget *parent)>;

    // `viewCode` (edit mode only): show the first bill whose code begins with it, with saving
    // switched off.
    TFrm_AddBill(TFrm_Data &data, Mode mode, const QString &viewCode = {},
                 QWidget *parent = nullptr);
    ~TFrm_AddBill() override;

    void setRecipientPicker(RecipientPick pick) { m_pickRecipient = std::move(pick); }
    void setBankPicker(BankPick pick) { m_pickBank = std::move(pick); }

    DataGrid *grid() const { return m_grid; }
    QString billCode() const;

    // "保 存": true when the bill was stored (the window then closes).
    bool save();
    // "退 出", Esc and the window's close button: asks first when something was changed.
    void leave();
    void reject() override;
    void addLine();
    void showHistory();
    void deleteLine();
    // ComboBox1: the charging basis of the current line (a new line when there is none).
    void chooseBasis(const QString &basis);
    void pickRecipient();
    void pickBank();
    void done(int result) override;

private:
    QWidget *buildHeader();
    QWidget *buildRecipient();
    QWidget *buildTransport();
    QWidget *buildCharges();
    QWidget *buildButtons();
    QLineEdit *box(const char *name, const char *column, bool readOnly = false);
    QComboBox *list(const char *name, const char *column, std::function<QStringList()> source);
    // Names the box of `column` in messages after its label.
    void caption(const char *column, const char *label);
    QString text(const QString &name) const;
    void setText(const QString &name, const QString &text);
    void clearForm();
    void loadCurrent();
    void number(qint64 minSequence = 1);
    void openLines(const QString &viewCode);
    void updateTotal();
    void showLineSums(const RecordSet &lines);
    void paymentChanged(const QString &method);
    bool headerValues(QVariantList *values);
    bool checked();
    void refuseNumber(const Refusal &r, int row);
    void renumberAfterDuplicate();
    void refreshBills(const QString &code);
    // After a refused save: says why and, when another workstation changed the bill, offers
    // to read it again.
    void refuseSave(int result, const WriteConflict &conflict, const QString &why);
    void reload();
    bool hasChanges() const;
    // "发送邮件": the statement or payment request of the stored bill.
    void mailDocument(const QString &report);

    TFrm_Data &m_data;
    Mode m_mode;
    RecipientPick m_pickRecipient;
    BankPick m_pickBank;
    BoxBinding m_boxes;
    QList<QWidget *> m_bankBlock;
    QDateEdit *m_date = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_save = nullptr;
    CargoChargeHandler *m_charges = nullptr;
    bool m_linesWereLinked = false;
    QString m_shownCode;    // the bill current in the bill list when the window opened
    QVariant m_readVersion; // the edited bill's RowVersion as it was read
    QString m_entryKey;     // marks the bill this window adds, the same for every try
};
