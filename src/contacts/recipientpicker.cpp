/*
 * Dialog listing the current customer's recipients from its own RecordSet, in ContactId order.
 * reload opens the set and rebuilds the grid columns from the settings stored under "Contact";
 * choose copies the current row into m_choice and accepts. done saves the grid arrangement back
 * under the same key on both accept and reject, then closes.
 */
#include "recipientpicker.h"

#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/datagrid.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// The picker shares the recipient page's column settings, and keeps what is arranged here.
const QString kGridKey = QStringLiteral("Contact");
} // namespace

TFrm_Selectsjr::TFrm_Selectsjr(TFrm_Data &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_set(new RecordSet(data.db(), this))
{
    setObjectName(QStringLiteral("Frm_Selectsjr"));
    setWindowTitle(QStringLiteral("请选择收件人"));
    setSizeGripEnabled(false);
    setFixedSize(720, 420);
    m_set->setObjectName(QStringLiteral("Qry_Contact"));

    auto *select = new QPushButton(QStringLiteral("选择&S"), this);
    select->setObjectName(QStringLiteral("Btn_Select"));
    auto *close = new QPushButton(QStringLiteral("关闭&Q"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    connect(select, &QPushButton::clicked, this, &TFrm_Selectsjr::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(select);
    buttons->addWidget(close);
    buttons->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setRecordSet(m_set);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFrm_Selectsjr::choose);
    m_bar = new QStatusBar(this);
    m_bar->setSizeGripEnabled(false);

    auto *top = new QVBoxLayout(this);
    top->addLayout(buttons);
    top->addWidget(m_grid);
    top->addWidget(m_bar);
    // A read that fails during construction shows its message, and the dialog still opens, with an
    // empty grid.
    reload();
}

bool TFrm_Selectsjr::reload()
{
    const QString sql =
        QStringLiteral("SELECT * FROM Contact WHERE CustCode = ? ORDER BY ContactId");
    // Filtered only by CustCode, so the recipients of every operator are listed.
    if (!m_set->open(sql, {m_data.currentCustCode()})) {
        Prompt::error(this, QStringLiteral("错误"), m_set->lastError());
        return false;
    }
    // Columns are rebuilt after every successful open, from the shared settings.
    BuildGridColumns(m_grid, m_set, kGridKey);
    m_bar->showMessage(QStringLiteral("共 %1 条记录").arg(m_set->rowCount()));
    return true;
}

void TFrm_Selectsjr::choose()
{
    // fromCurrent gives empty texts when the list is empty, so a choice is set even then.
    m_choice = Recipient::fromCurrent(*m_set);
    accept();
}

void TFrm_Selectsjr::done(int result)
{
    // The layout is not saved when the set never opened.
    if (m_set->isOpen())
        SaveGridLayout(m_grid, kGridKey, false);
    QDialog::done(result);
}
