/*
 * The customer search dialog. It builds line edits and refreshing combos, lays them out in a
 * two-column grid, and on Search gathers them into a CustomerSearch. That is turned into a filter
 * within the operator's scope and loaded into the customer list, and searched reports the count.
 * The first show clears the boxes and fills the owner box with the operator's name, disabled
 * without right 8. Clear leaves the owner box and both dates alone.
 */
#include "searchdialog.h"

#include "customersearch.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "widgets/dropdowncombo.h"
#include "widgets/seams.h"
#include "widgets/tickdateedit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The first column of each row, trimmed.
QStringList columnValues(Database &db, const QString &sql)
{
    QStringList out;
    for (const QVariantList &r : db.rows(sql))
        out << r.value(0).toString().trimmed();
    return out;
}
} // namespace

TFrm_S_Cust::TFrm_S_Cust(TFrm_Data &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("TFrm_S_Cust"));
    setWindowTitle(QStringLiteral("客户信息查询"));
    Database &db = data.db();
    // addEdit and addCombo record each widget in m_edits and m_combos, which the length loop and
    // clearBoxes go through.
    m_cate = addEdit("Edit_cate");
    // Read-only: the category can only be filled through the lookup button's picker.
    m_cate->setReadOnly(true);
    m_lookup = new QPushButton(QStringLiteral("..."), this);
    m_lookup->setObjectName(QStringLiteral("Btn_Lookup"));
    m_lookup->setFixedWidth(32);
    m_custname = addEdit("Edit_custname");
    m_address = addEdit("Edit_address");
    m_postcode = addEdit("Edit_postcode");
    m_postcode->setMaxLength(6);
    m_type = addCombo("Combo_type");
    m_type->setSource([this] { return m_data.nameList(QStringLiteral("Dict_custType")); });
    m_country = addCombo("Combo_country");
    m_country->setSource([this] { return m_data.countryNames(); });
    m_province = addCombo("Combo_province");
    // Each province once, in the order it first appears in citytel by ID.
    m_province->setSource([&db] {
        return columnValues(db, QStringLiteral("SELECT spro FROM citytel GROUP BY spro "
                                               "ORDER BY min(ID)"));
    });
    m_from = addCombo("Combo_from");
    m_from->setSource([this] { return m_data.nameList(QStringLiteral("Dict_custfrom")); });
    m_city = addEdit("Edit_city");
    m_intro = addEdit("Edit_intro");
    m_tel = addEdit("Edit_tel");
    m_fax = addEdit("Edit_fax");
    m_url = addEdit("Edit_url");
    m_email = addEdit("Edit_email");
    m_fromDate = new TickDateEdit(this);
    m_fromDate->setObjectName(QStringLiteral("DateTimePicker1"));
    // The dates only count once ticked; unticked, checkedDate gives an invalid date and toFilter
    // skips it.
    m_fromDate->setDate(QDate(2002, 1, 1));
    m_toDate = new TickDateEdit(this);
    m_toDate->setObjectName(QStringLiteral("DateTimePicker2"));
    m_toDate->setDate(Clock::today());
    m_user = addCombo("Combo_User");
    m_user->setSource([&db] {
        return columnValues(db, QStringLiteral("SELECT UserName FROM admin WHERE IsUser = 1 "
                                               "ORDER BY UserID"));
    });
    m_income = addEdit("Edit_income");
    // Every edit, postcode included, is capped at 200, so postcode's 6-character limit has to be
    // set again after this loop.
    for (QLineEdit *e : std::as_const(m_edits))
        e->setMaxLength(200);
    m_postcode->setMaxLength(6);
    // Only type and source are filled now; country, province and user load when first dropped
    // down.
    m_type->refill();
    m_from->refill();

    auto *group = new QGroupBox(QStringLiteral("  组 合 查 询  "), this);
    auto *grid = new QGridLayout(group);
    auto *cateRow = new QHBoxLayout;
    cateRow->addWidget(m_cate, 1);
    cateRow->addWidget(m_lookup);
    const std::pair<const char16_t *, QWidget *> cells[] = {
        {u"客户名称", m_custname}, {u"通讯地址", m_address},  {u"邮政编码", m_postcode},
        {u"国家", m_country},      {u"客户类型", m_type},     {u"省份", m_province},
        {u"城市", m_city},         {u"公司简介", m_intro},    {u"客户来源", m_from},
        {u"传真", m_fax},          {u"电话", m_tel},          {u"电子信箱", m_email},
        {u"网址", m_url},          {u"添加时间", m_fromDate}, {u"至", m_toDate},
        {u"管理员", m_user},       {u"证件号码", m_income}};
    grid->addWidget(new QLabel(QStringLiteral("客户类别"), group), 0, 0);
    grid->addLayout(cateRow, 0, 1);
    int i = 1;
    for (const auto &[label, widget] : cells) {
        // Cell 0 is the category, so counting starts at 1. 客户名称 (i=1) lands at row 0, column 2;
        // i=2 at row 1, column 0; i=3 at row 1, column 2. The label takes the column and the
        // widget the one after.
        const int row = i / 2, col = (i % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf16(label), group), row, col);
        grid->addWidget(widget, row, col + 1);
        ++i;
    }
    QWidget *order[] = {m_cate,     m_lookup, m_custname, m_address, m_postcode,
                        m_country,  m_type,   m_province, m_city,    m_intro,
                        m_from,     m_fax,    m_tel,      m_email,   m_url,
                        m_fromDate, m_toDate, m_user,     m_income};
    // Chains each widget to the next, with the lookup button right after the category.
    for (std::size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);

    auto *searchButton = new QPushButton(QStringLiteral("搜索(&S)"), this);
    searchButton->setObjectName(QStringLiteral("Btn_Search"));
    searchButton->setDefault(true);
    auto *clearButton = new QPushButton(QStringLiteral("清空(&E)"), this);
    clearButton->setObjectName(QStringLiteral("Btn_Clear"));
    auto *closeButton = new QPushButton(QStringLiteral("退出(&Q)"), this);
    closeButton->setObjectName(QStringLiteral("Btn_Close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(searchButton);
    buttons->addWidget(clearButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(searchButton, &QPushButton::clicked, this, &TFrm_S_Cust::search);
    connect(clearButton, &QPushButton::clicked, this, &TFrm_S_Cust::clearBoxes);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_lookup, &QPushButton::clicked, this, [this] {
        if (!m_picker)
            return;
        // A picker that returns nothing leaves the category as it was.
        if (const std::optional<QString> code = m_picker(this))
            m_cate->setText(*code);
    });
}

QLineEdit *TFrm_S_Cust::addEdit(const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    m_edits << e;
    return e;
}

DropDownCombo *TFrm_S_Cust::addCombo(const char *name)
{
    auto *c = new DropDownCombo(this);
    c->setObjectName(QString::fromLatin1(name));
    // Combo text is capped at 100, against 200 for the line edits.
    c->lineEdit()->setMaxLength(100);
    m_combos << c;
    return c;
}

void TFrm_S_Cust::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show resets the boxes; later shows keep the last criteria.
    if (m_opened)
        return;
    m_opened = true;
    clearBoxes();
    // Runs after clearBoxes, which never touches m_user, so Clear keeps this owner.
    m_user->setEditText(m_data.op().name());
    // Without right 8 an operator searches his own customers only.
    m_user->setEnabled(m_data.op().right(8));
}

void TFrm_S_Cust::clearBoxes()
{
    for (QLineEdit *e : std::as_const(m_edits))
        e->clear();
    // The owner box is skipped, so a locked owner survives Clear.
    for (QComboBox *c : std::as_const(m_combos))
        if (c != m_user)
            c->setEditText(QString());
}

CustomerSearch TFrm_S_Cust::criteria() const
{
    CustomerSearch c;
    c.category = m_cate->text();
    c.company = m_custname->text();
    c.address = m_address->text();
    c.postcode = m_postcode->text();
    c.custType = m_type->currentText();
    c.country = m_country->currentText();
    c.province = m_province->currentText();
    c.custFrom = m_from->currentText();
    c.city = m_city->text();
    c.introduce = m_intro->text();
    c.tel = m_tel->text();
    c.fax = m_fax->text();
    c.url = m_url->text();
    c.email = m_email->text();
    // An invalid date when unticked.
    c.addedFrom = m_fromDate->checkedDate();
    c.addedTo = m_toDate->checkedDate();
    c.owner = m_user->currentText();
    c.income = m_income->text();
    return c;
}

bool TFrm_S_Cust::search()
{
    // Search can run before the dialog is shown; it then sets up the owner as showEvent does, but
    // clears no boxes.
    if (!m_opened) {
        m_opened = true;
        m_user->setEditText(m_data.op().name());
        m_user->setEnabled(m_data.op().right(8));
    }
    CustomerFilter filter;
    if (!criteria().toFilter(m_data.db(), m_data.op(), &filter)) {
        Prompt::info(this, QStringLiteral("提示"), QStringLiteral("没有查询项目!"));
        return false;
    }
    // A wait cursor only around the load, and restored before any prompt appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = CustomerList::load(m_data, filter);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("查询失败：") + m_data.Qry_Cust->lastError());
        return false;
    }
    // searched carries the count text for the rows now loaded.
    emit searched(CustomerList::countText(m_data.Qry_Cust->rowCount()));
    return true;
}
