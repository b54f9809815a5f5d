#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class DropDownCombo;
class QComboBox;
class QLineEdit;
class QPushButton;
class TFrm_Data;
class TickDateEdit;
struct CustomerSearch;

// The customer search "客户信息查询": combines conditions on many customer columns and
// shows the matching customers in the shared customer list. It stays open between searches.
class TFrm_S_Cust : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_S_Cust(TFrm_Data &data, QWidget *parent = nullptr);

    // Picks a category code for the category box: nothing when the operator cancels, an
    // empty code for the root (every category).
    using CategoryPicker = std::function<std::optional<QString>(QWidget *)>;
    void setCategoryPicker(CategoryPicker picker) { m_picker = std::move(picker); }

    CustomerSearch criteria() const;
    void clearBoxes();
    // Runs the search; false when nothing was searched (no criterion, or a database error).
    bool search();

signals:
    // After a search loaded the customer list: the count text for the status bar.
    void searched(const QString &countText);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *addEdit(const char *name);
    DropDownCombo *addCombo(const char *name);

    TFrm_Data &m_data;
    CategoryPicker m_picker;
    QLineEdit *m_cate;
    QPushButton *m_lookup;
    QList<QLineEdit *> m_edits;
    QList<QComboBox *> m_combos;
    QLineEdit *m_custname, *m_address, *m_postcode, *m_city, *m_intro, *m_tel, *m_fax, *m_url,
        *m_email, *m_income;
    DropDownCombo *m_type, *m_country, *m_province, *m_from, *m_user;
    TickDateEdit *m_fromDate;
    TickDateEdit *m_toDate;
    bool m_opened = false;
};
