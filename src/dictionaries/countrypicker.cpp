/*
 * The country-picking dialog: three search boxes over a grid bound to a record set the dialog
 * owns, with select, refresh and close buttons. Construction opens every country through
 * refresh(). Typing in the short-code or English box calls search(), which reopens the set on a
 * condition built from all three boxes, or falls back to refresh() when that condition is empty.
 * choose() copies the current row into m_choice and accepts, so choice() stays empty after any
 * other way of closing. done() stores the grid layout on the way out, but only when the set is
 * open.
 */
#include "countrypicker.h"

#include "dictionarykind.h"
#include "dictionaryrules.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/datagrid.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// Key for building the grid's columns; the layout is saved under the separate key below.
const QString kGoodsKey = QStringLiteral("Goods");
const QString kLayoutKey = QStringLiteral("SelectGoods");
} // namespace

CountryPicker::CountryPicker(TFrm_Data &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_set(new RecordSet(data.db(), this))
{
    setObjectName(QStringLiteral("TFrm_SelectGoods"));
    setWindowTitle(QStringLiteral("请选择国家"));
    m_set->setObjectName(QStringLiteral("Qry_Goods"));
    // Nothing done to the picker's rows may reach the database.
    m_set->setCachedUpdates(true);

    auto *top = new QHBoxLayout;
    top->setSpacing(3);
    // The order of these entries fixes the order of m_boxes, which search() pairs with the columns
    // jm, Name and zw.
    const std::pair<const char *, const char16_t *> boxes[] = {
        {"Edit_Code", u"简码"}, {"Edit_Name", u"英文名称"}, {"Edit_Unit", u"中文名称"}};
    for (const auto &[name, label] : boxes) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumWidth(48);
        top->addWidget(new QLabel(QString::fromUtf16(label), this));
        top->addWidget(box, 1);
        // 中文名称 takes part in every search but does not start one.
        if (box->objectName() != QLatin1String("Edit_Unit"))
            connect(box, &QLineEdit::textEdited, this, &CountryPicker::search);
        m_boxes << box;
    }
    auto *select = new QPushButton(QStringLiteral("选择&S"), this);
    select->setObjectName(QStringLiteral("Btn_Select"));
    // Enter picks the current row, because the other two buttons are kept from becoming the
    // default when they take focus.
    select->setDefault(true);
    auto *refreshButton = new QPushButton(QStringLiteral("刷新&R"), this);
    refreshButton->setObjectName(QStringLiteral("BitBtn2"));
    refreshButton->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("关闭&Q"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    close->setAutoDefault(false);
    for (QPushButton *b : {select, refreshButton, close})
        top->addWidget(b);
    connect(select, &QPushButton::clicked, this, &CountryPicker::choose);
    connect(refreshButton, &QPushButton::clicked, this, &CountryPicker::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setRecordSet(m_set);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &CountryPicker::choose);
    m_bar = new QStatusBar(this);
    m_bar->setObjectName(QStringLiteral("StatusBar1"));
    m_bar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_bar);
    setFixedSize(552, 337);

    // Runs after the grid is bound, so the dialog opens showing every country; a failure shows a
    // message but the dialog still opens.
    refresh();
}

CountryPicker::~CountryPicker() = default;

// On failure the grid keeps its old columns and the error is shown; on success the columns are
// rebuilt for the new result.
bool CountryPicker::load(const QString &sql, const QVariantList &params)
{
    if (!m_set->open(sql, params)) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("读取国家列表失败：%1").arg(m_set->lastError()));
        return false;
    }
    BuildGridColumns(m_grid, m_set, kGoodsKey);
    return true;
}

bool CountryPicker::search()
{
    QStringList texts;
    for (const QLineEdit *b : std::as_const(m_boxes))
        texts << b->text();
    // The texts line up by position with the column list, so the first box searches jm, the second
    // Name and the third zw.
    const Dictionaries::Condition c = Dictionaries::containsAll(
        m_data.db(), {QStringLiteral("jm"), QStringLiteral("Name"), QStringLiteral("zw")}, texts);
    if (c.isEmpty())
        return refresh();
    // Only the condition's text goes into the statement; the typed values are passed separately as
    // c.params.
    return load(QStringLiteral("SELECT * FROM Dict_Country WHERE %1 ORDER BY ID").arg(c.where),
                c.params);
}

bool CountryPicker::refresh()
{
    return load(DictionaryKind::get(DictionaryKind::Countries).openStatement(), {});
}

bool CountryPicker::choose()
{
    // Handing back blanks would wipe the country the asking editor already held.
    if (!m_set->isOpen() || m_set->currentRow() < 0) {
        Prompt::info(this, QStringLiteral("提示"), QStringLiteral("没有可选择的国家记录。"));
        return false;
    }
    // Reads the three columns by name from the current row, so the column order of the query does
    // not matter.
    m_choice = CountryChoice{m_set->value(QStringLiteral("jm")).toString(),
                             m_set->value(QStringLiteral("Name")).toString(),
                             m_set->value(QStringLiteral("zw")).toString()};
    accept();
    return true;
}

void CountryPicker::done(int result)
{
    // Skipped when the last load failed, since there is then no layout to store.
    if (m_set->isOpen())
        SaveGridLayout(m_grid, kLayoutKey, false);
    QDialog::done(result);
}
