#pragma once

#include "widgets/recordeditor.h"

#include <QList>

class DropDownCombo;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TFrm_Data;
struct Refusal;

// The customer editor: adds customers one after another (add mode) or changes the current
// customer of the customer list (edit mode), writing through that list.
class TFrm_AddCust : public RecordEditor
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    // `autoNumbering` is the program's setting (T_SoftInfo.F_custCode) as it stands.
    TFrm_AddCust(TFrm_Data &data, Mode mode, bool autoNumbering, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The setting after the saves made here.
    bool autoNumbering() const { return m_autoNumbering; }
    QString categoryCode() const { return m_categoryCode; }
    // Number of customers saved while open.
    int savedCount() const { return m_saved; }

    // True when the customer was stored.
    bool save();
    void done(int result) override;

signals:
    void autoNumberingChanged(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBasicPage(QWidget *page);
    void buildDetailPage(QWidget *page);
    void buildCustomPage(QWidget *page);
    QLineEdit *addLine(const char *name, const char *column);
    DropDownCombo *addCombo(const char *name, const char *column);
    QPlainTextEdit *addMemo(const char *name, const char *column, bool trimmed);
    QStringList listOf(const QString &sql, const QVariantList &params = {});
    void applyCustomCaptions();
    void openCategoryPicker();
    void loadCurrent();
    void clearForNext();
    void storeAutoNumbering();
    void refuse(const Refusal &refusal);
    bool saveNew();
    bool saveEdit();
    void refuseSave(const QString &why);
    bool store() override { return save(); }
    QString text(const char *name) const;

    TFrm_Data &m_data;
    Mode m_mode;
    bool m_autoNumbering;
    int m_saved = 0;
    QString m_categoryCode;
    QString m_loadedCode;
    QString m_loadedCompany;
    QVariant m_readVersion; // the customer's RowVersion as it was loaded

    QTabWidget *m_pages;
    QLineEdit *m_code;
    QCheckBox *m_auto;
    QLineEdit *m_category;
    QDateEdit *m_date;
};
