/*
 * Shows twelve name tables as tabs over the data module's one list set, Qry_Other. Switching tabs
 * first stores any pending edit, then reopens the set on the new page's table with that table as
 * its update target, and builds that page's grid columns. m_page holds the page the set is open
 * on. m_switching stops the tab-change handler from reacting when the code itself moves the tab.
 * addName posts an empty-name row at once, and deleteName asks before removing. done will not
 * close while a pending row cannot be posted.
 */
#include "otherlists.h"

#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "widgets/datagrid.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"
#include "widgets/textlimitbox.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Every page builds and saves its columns under this one key, whichever table it shows.
const QString kGridKey = QStringLiteral("Other");
const QString kName = QStringLiteral("Name");

// Bounds a name typed into the grid by its column's width, so a long name cannot fail the post.
class NameDelegate : public QStyledItemDelegate
{
public:
    // A maxLength of zero or less leaves the editor unbounded. An editor that is not a QLineEdit
    // is returned unchanged.
    NameDelegate(int maxLength, QObject *parent)
        : QStyledItemDelegate(parent), m_maxLength(maxLength)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && m_maxLength > 0)
            TextLimit::apply(edit, m_maxLength);
        return w;
    }

private:
    int m_maxLength;
};

} // namespace

// A function-local static list. openPage formats its SQL with table names taken only from here.
const QList<OtherLists::Page> &OtherLists::pages()
{
    static const QList<Page> list = {
        {QStringLiteral("运输方式"), QStringLiteral("Dict_ys")},
        {QStringLiteral("代理公司"), QStringLiteral("Dict_Zw")},
        {QStringLiteral("仓库"), QStringLiteral("Dict_department")},
        {QStringLiteral("客户来源"), QStringLiteral("Dict_custfrom")},
        {QStringLiteral("客户类型"), QStringLiteral("Dict_custType")},
        {QStringLiteral("活动方式"), QStringLiteral("Dict_unit")},
        {QStringLiteral("客户级别"), QStringLiteral("Dict_CustLevel")},
        {QStringLiteral("活动主题"), QStringLiteral("Dict_lx")},
        {QStringLiteral("进仓方式"), QStringLiteral("Dict_fs")},
        {QStringLiteral("付款单位"), QStringLiteral("Dict_dw")},
        {QStringLiteral("付款方式"), QStringLiteral("Dict_fk")},
        {QStringLiteral("结算币种"), QStringLiteral("Dict_js")},
    };
    return list;
}

OtherLists::OtherLists(TFrm_Data &data, QWidget *parent)
    : QDialog(parent), m_data(data), m_set(data.Qry_Other)
{
    setObjectName(QStringLiteral("TFrm_Other"));
    setWindowTitle(QStringLiteral("其它管理"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *add = bar->addAction(QStringLiteral("添加"), this, &OtherLists::addName);
    add->setObjectName(QStringLiteral("Btn_Add"));
    QAction *del = bar->addAction(QStringLiteral("删除"), this, &OtherLists::deleteName);
    del->setObjectName(QStringLiteral("Btn_Del"));
    QAction *exit = bar->addAction(QStringLiteral("  退出  "), this, &QDialog::reject);
    exit->setObjectName(QStringLiteral("Btn_Exit"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setDocumentMode(true);
    const QList<Page> &list = pages();
    // Each grid's column 1 gets a delegate bounded by the Name width of that page's own table.
    for (int i = 0; i < list.size(); ++i) {
        auto *grid = new DataGrid(m_tabs);
        grid->setObjectName(QStringLiteral("Grid_") + list[i].table);
        grid->setItemDelegateForColumn(
            1, new NameDelegate(Schema::maxLength(list[i].table, kName), grid));
        m_tabs->addTab(grid, list[i].caption);
        m_grids << grid;
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_switching)
            showPage(page);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_tabs, 1);
    resize(820, 440); // wide enough for all twelve tabs
    // Fixing the size stops the dialog from being resized.
    setFixedSize(size());

    // If this first open fails, m_page stays -1. storePending then skips the selection model, and
    // a later showPage(0) still tries to open the page.
    openPage(0);
}

int OtherLists::currentPage() const
{
    return m_page;
}

// Stores a name being typed or left unstored in the current row.
bool OtherLists::storePending()
{
    // With no page open there is no grid to commit from. If the set is closed, nothing is posted
    // and the result is true.
    QItemSelectionModel *sel = m_page >= 0 ? m_grids[m_page]->selectionModel() : nullptr;
    if (sel && sel->currentIndex().isValid()) {
        // Moving the current cell away and back commits an open cell editor into the set.
        const QModelIndex at = sel->currentIndex();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        sel->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    }
    if (!m_set->isOpen() || m_set->post())
        return true;
    Prompt::error(this, QStringLiteral("错误"),
                  QStringLiteral("记录保存失败：%1").arg(m_set->lastError()));
    return false;
}

// setUpdateTable is called before open, so edits made in the grid are written to the page's table
// using the key column "id".
bool OtherLists::openPage(int page)
{
    // Table names come from the fixed page list above, never from the screen.
    auto open = [this](int at) {
        const QString table = pages().value(at).table;
        m_set->setUpdateTable(table, QStringLiteral("id"));
        return m_set->open(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    };
    if (!open(page)) {
        // The error is captured before reopening the previous page, because that open may replace
        // lastError(). The previous page is reopened so the shared set matches the grid still on
        // screen.
        const QString error = m_set->lastError();
        if (m_page >= 0 && m_page != page)
            open(m_page);
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("读取“%1”失败：%2").arg(pages().value(page).caption, error));
        return false;
    }
    m_page = page;
    DataGrid *g = m_grids[page];
    BuildGridColumns(g, m_set, kGridKey);
    g->setEditable(true);
    return true;
}

bool OtherLists::showPage(int page)
{
    if (page < 0 || page >= pages().size())
        return false;
    // Either way, the tab is put back on m_page. Example: page 0 is open and tab 3 is clicked but
    // cannot be read; m_page stays 0 and the tab returns to 0. m_switching keeps that move from
    // calling showPage again.
    bool ok = page == m_page || (storePending() && openPage(page));
    m_switching = true;
    m_tabs->setCurrentIndex(m_page);
    m_switching = false;
    return ok;
}

bool OtherLists::addName()
{
    // A pending row is stored first, so a row that cannot be posted is not mixed into the new one.
    if (!storePending() || !m_set->isOpen())
        return false;
    m_set->append();
    m_set->setValue(kName, QStringLiteral("")); // an empty name, not NULL
    if (m_set->post())
        return true;
    Prompt::error(this, QStringLiteral("错误"),
                  QStringLiteral("添加失败：%1").arg(m_set->lastError()));
    // cancel drops the appended row that failed to post, so the grid does not show it as stored.
    m_set->cancel();
    return false;
}

bool OtherLists::deleteName()
{
    // Returns false when the answer is No, or when there is no open set or no current row.
    const int answer = Seams::current().message(
        this, QStringLiteral("删除记录"), QStringLiteral("您确定要删除这条记录吗？"),
        Seams::Icon::Information, Seams::Yes | Seams::No | Seams::SafeDefault);
    if (answer != Seams::Yes || !m_set->isOpen() || m_set->currentRow() < 0)
        return false;
    if (m_set->removeCurrent())
        return true;
    Prompt::error(this, QStringLiteral("错误"),
                  QStringLiteral("删除失败：%1").arg(m_set->lastError()));
    return false;
}

void OtherLists::done(int result)
{
    if (!storePending())
        return; // the typed name stays on screen until it can be stored or is changed
    // Only the current page's grid layout is saved.
    if (m_page >= 0)
        SaveGridLayout(m_grids[m_page], kGridKey, false);
    QDialog::done(result);
}
