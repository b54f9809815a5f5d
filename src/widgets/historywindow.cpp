/*
 * Shows the stored changes of one record in a grid, with a button that exports the grid to Excel
 * and one that closes the dialog. The constructor opens its own RecordSet from ChangeLog's history
 * statement and its parameters for the table and key, then captions the columns, binds the grid
 * and lays out the buttons. Two free functions run the dialog modally: one takes the current row
 * of a record set, the other a table and key.
 */
#include "historywindow.h"

#include "datagrid.h"
#include "gridexport.h"
#include "model/changelog.h"
#include "model/recordset.h"
#include "seams.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Field names of the history statement paired with their column captions, written as UTF-16 text.
const std::pair<const char *, const char16_t *> kCaptions[] = {
    {"LogTime", u"时间"},   {"Operator", u"操作员"}, {"Workstation", u"工作站"},
    {"TableName", u"数据"}, {"RecordKey", u"记录"},  {"Action", u"操作"},
    {"FieldName", u"栏目"}, {"OldValue", u"原值"},   {"NewValue", u"新值"}};

// With auto default off, a focused button does not take the Enter key.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrm_History::TFrm_History(Database &db, const QString &table, const QVariant &key,
                           const QString &title, QWidget *parent)
    : QDialog(parent), m_set(new RecordSet(db, this)), m_grid(new DataGrid(this))
{
    setObjectName(QStringLiteral("TFrm_History"));
    setWindowTitle(QStringLiteral("修改记录 - ") + title);
    resize(900, 480);
    // A failed open is reported, but the dialog is still built and shown.
    if (!m_set->open(ChangeLog::historyStatement(), ChangeLog::historyParameters(table, key)))
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("读取修改记录失败：") + m_set->lastError());
    for (const auto &[field, caption] : kCaptions)
        m_set->setCaption(QLatin1String(field), QString::fromUtf16(caption));
    m_grid->setObjectName(QStringLiteral("HistoryGrid"));
    m_grid->setRecordSet(m_set);
    auto *excel = button(this, QStringLiteral("Btn_Export"), QStringLiteral("导出excel文件"));
    // The export reads the set and the grid at click time, so it sees what the grid shows then.
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_set, m_grid); });
    auto *close = button(this, QStringLiteral("Btn_Exit"), QStringLiteral("关闭"));
    // Closing goes through reject, so exec() returns Rejected.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(excel);
    row->addStretch();
    row->addWidget(close);
    auto *top = new QVBoxLayout(this);
    // Stretch 1 gives the grid all the extra height above the button row.
    top->addWidget(m_grid, 1);
    top->addLayout(row);
}

void showRecordHistory(QWidget *parent, RecordSet &set, const QString &title)
{
    const QVariant key = set.value(set.keyField());
    // An inserted row, or a key that is null or empty, has nothing stored to look up, so only the
    // notice is shown.
    if (set.rowStatus(set.currentRow()) == RecordSet::RowStatus::Inserted || key.isNull() ||
        key.toString().isEmpty()) {
        Prompt::info(parent, QStringLiteral("提示"),
                     QStringLiteral("该记录尚未保存，没有修改记录"));
        return;
    }
    showRecordHistory(parent, set.database(), set.updateTable(), key, title);
}

void showRecordHistory(QWidget *parent, Database &db, const QString &table, const QVariant &key,
                       const QString &title)
{
    // The dialog lives on the stack; its set and grid are its children and go with it once exec()
    // returns.
    TFrm_History dlg(db, table, key, title, parent);
    dlg.exec();
}
