/*
 * Builds the customer workspace from four parts: a quick-search row with command buttons, a
 * category tree, the customer grid, and four detail tabs whose grids are each bound to one of the
 * data module's shared record sets. The buttons and context menus reuse actions looked up by name
 * in the given Commands object, so their enabled state follows those actions. After construction,
 * open() must run: it applies the operator's rights, loads the customer list scoped to the
 * operator, scopes and activates the detail links, lays out the grids and fills the tree. Each
 * customer load through loadCustomers lays the grid out again and emits countChanged.
 */
#include "workspace.h"

#include "categorytree.h"
#include "model/commandnames.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "widgets/columnchooser.h"
#include "widgets/commands.h"
#include "widgets/datagrid.h"
#include "widgets/documentmailer.h"
#include "widgets/gridexport.h"
#include "widgets/gridsettings.h"
#include "widgets/historywindow.h"
#include "widgets/reportprinter.h"
#include "widgets/seams.h"
#include "widgets/textlimitbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Layout key of the customer grid, given to both BuildGridColumns and SaveGridLayout so that saved
// and loaded column settings match.
const QString kCustomKey = QStringLiteral("Custom");
// The table LoadCategoryTree reads for the category tree.
const QString kCategoryTable = QStringLiteral("Dict_Cust_Category");
// The only item the quick-search field offers until its drop-down is first opened.
const QString kDefaultField = QStringLiteral("客户名称");

// A drop-down that asks for its items each time it opens.
class FieldCombo : public QComboBox
{
public:
    FieldCombo(TFrm_Data &data, QWidget *parent) : QComboBox(parent), m_data(data) {}
    // Refills the list from CustomerList::searchCaptions each time it opens. The previous caption
    // is saved first because clear() drops it. If that caption is gone, findText returns -1 and
    // std::max selects the first item instead.
    void showPopup() override
    {
        const QString chosen = currentText();
        clear();
        addItems(CustomerList::searchCaptions(m_data.db()));
        setCurrentIndex(std::max(0, findText(chosen)));
        QComboBox::showPopup();
    }

private:
    TFrm_Data &m_data;
};

} // namespace

TFrm_Custom::TFrm_Custom(TFrm_Data &data, Commands &commands, QWidget *parent)
    : QWidget(parent), m_data(data), m_commands(commands)
{
    setObjectName(QStringLiteral("TFrm_Custom"));
    setWindowTitle(QStringLiteral("客户信息"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(QStringLiteral("点击右键出现功能菜单即可客户分类"));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setMinimumWidth(153);
    // A double-click on a node reloads the customer list for that category.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { filterByNode(item); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu is built on the stack for each request and is destroyed once exec returns.
        QMenu menu;
        menu.addAction(QStringLiteral("刷新"), this, &TFrm_Custom::refreshTree);
        addCommand(&menu, CommandName::Cust_Category);
        menu.exec(m_tree->viewport()->mapToGlobal(at));
    });

    m_custGrid = new DataGrid(this);
    m_custGrid->setObjectName(QStringLiteral("Grid_Cust"));
    // The grid shows the shared customer set, so every load or reopen of Qry_Cust appears here.
    m_custGrid->setRecordSet(m_data.Qry_Cust);
    m_custGrid->setToolTip(QStringLiteral("点击右键即会出现功能菜单"));
    m_custGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Goes through runIfEnabled, so a double-click does nothing when the EditCust action is
    // missing or disabled.
    connect(m_custGrid, &QAbstractItemView::doubleClicked, this,
            [this] { runIfEnabled(CommandName::EditCust); });
    // customerMenu installs the event filter on m_custGrid and captures it in its actions, so the
    // grid must already exist at this point.
    QMenu *menu = customerMenu();
    connect(m_custGrid, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &at) {
        menu->exec(m_custGrid->viewport()->mapToGlobal(at));
    });
    auto *custPages = new QTabWidget(this);
    custPages->addTab(m_custGrid, QStringLiteral("客户资料"));

    auto *right = new QSplitter(Qt::Vertical, this);
    right->setHandleWidth(1);
    right->addWidget(custPages);
    // The lower pane of the splitter is the detail tabs; only the customer pages stretch when the
    // window grows.
    right->addWidget(buildDetailPages());
    right->setStretchFactor(0, 1);
    right->setSizes({400, 246});

    auto *body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(m_tree);
    body->addWidget(right);
    body->setStretchFactor(1, 1);
    body->setSizes({153, 800});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildTop());
    layout->addWidget(body, 1);
}

// Clears the status-bar count, as countChanged promises for closing.
TFrm_Custom::~TFrm_Custom()
{
    emit countChanged(QString());
}

// Returns null when no action of that name is registered; every caller checks for this.
QAction *TFrm_Custom::command(const QString &name) const
{
    return m_commands.action(name);
}

void TFrm_Custom::addCommand(QMenu *menu, const char *name) const
{
    // A command without a registered action is left out of the menu rather than added empty.
    if (QAction *a = command(QString::fromLatin1(name)))
        menu->addAction(a);
}

QWidget *TFrm_Custom::buildTop()
{
    auto *top = new QWidget(this);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("查询条件"), top));
    m_fieldCombo = new FieldCombo(m_data, top);
    m_fieldCombo->setObjectName(QStringLiteral("Combo_Type"));
    // Starts with one item so the quick search has a field before the popup has ever been filled.
    m_fieldCombo->addItem(kDefaultField);
    m_fieldCombo->setMinimumWidth(120);
    row->addWidget(m_fieldCombo);
    row->addWidget(new QLabel(QStringLiteral("包含"), top));
    m_key = new QLineEdit(top);
    m_key->setObjectName(QStringLiteral("Edit_Key"));
    // Limited in whole characters, so a pasted name never ends in half an emoji.
    TextLimit::apply(m_key, 200);
    // Enter searches only for whom the button does (right 5).
    connect(m_key, &QLineEdit::returnPressed, this, [this] {
        // Also covers the time during a running search, when quickSearch has switched the button
        // off.
        if (m_searchButton->isEnabled())
            quickSearch();
    });
    row->addWidget(m_key, 1);
    m_searchButton = new QPushButton(QStringLiteral("查询(&S)"), top);
    m_searchButton->setObjectName(QStringLiteral("Btn_S_Cust"));
    connect(m_searchButton, &QPushButton::clicked, this, &TFrm_Custom::quickSearch);
    row->addWidget(m_searchButton);
    // One text-only tool button per customer command, sharing the action's text and enabled state.
    // A button whose action is not registered stays blank.
    for (const char *name : {CommandName::SearchCust, CommandName::AddCust, CommandName::EditCust,
                             CommandName::DelCust}) {
        auto *b = new QToolButton(top);
        // For example, Btn_ followed by the AddCust command name.
        b->setObjectName(QStringLiteral("Btn_") + QString::fromLatin1(name));
        if (QAction *a = command(QString::fromLatin1(name)))
            b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
    }
    return top;
}

// Built once and parented to the workspace; the same menu is shown on every right-click of the
// customer grid.
QMenu *TFrm_Custom::customerMenu()
{
    auto *menu = new QMenu(this);
    addCommand(menu, CommandName::AddCust);
    addCommand(menu, CommandName::EditCust);
    addCommand(menu, CommandName::DelCust);
    menu->addSeparator();
    addCommand(menu, CommandName::SearchCust);
    menu->addSeparator();
    QAction *refresh =
        menu->addAction(QStringLiteral("刷新"), this, &TFrm_Custom::refreshCustomers);
    // Shown in the menu only: F5 belongs to the frame's reminder list, except inside the
    // customer grid, whose own key handling refreshes (eventFilter).
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    // The shortcut is limited to the widget the action belongs to, so it does not compete with the
    // F5 of the frame.
    refresh->setShortcutContext(Qt::WidgetShortcut);
    m_custGrid->installEventFilter(this);
    menu->addSeparator();
    menu->addAction(QStringLiteral("给客户发送邮件"), this, &TFrm_Custom::mailCustomer);
    menu->addAction(QStringLiteral("打开客户主页"), this, &TFrm_Custom::openHomePage);
    menu->addAction(QStringLiteral("修改记录"), this, [this] {
        // The history shown is that of the current customer, identified by its Company value.
        showRecordHistory(this, *m_data.Qry_Cust,
                          m_data.Qry_Cust->value(QStringLiteral("Company")).toString());
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("设置列显示"), this, [this] { chooseGridColumns(m_custGrid); });
    menu->addAction(QStringLiteral("保存列属性"), this,
                    [this] { SaveGridLayout(m_custGrid, kCustomKey, true); });
    menu->addSeparator();
    // Kept in m_exportMenu so that applyRights can enable or disable the whole submenu at once.
    m_exportMenu = menu->addMenu(QStringLiteral("导出数据"));
    m_exportMenu->setObjectName(QStringLiteral("N_Export"));
    addCommand(m_exportMenu, CommandName::ExportEmail);
    m_exportMenu->addAction(QStringLiteral("导出excel文件"), this,
                            [this] { ExportGridToExcel(m_data.Qry_Cust, m_custGrid); });
    m_exportMenu->addAction(QStringLiteral("导出网页文件"), this,
                            [this] { ExportGridToHtml(m_data.Qry_Cust, m_custGrid); });
    m_exportMenu->addAction(QStringLiteral("导出文本文件"), this,
                            [this] { ExportGridToText(m_data.Qry_Cust, m_custGrid); });
    return menu;
}

QWidget *TFrm_Custom::buildDetailPages()
{
    // Tab order matters: 0 contacts, 1 activities, 2 quotations, 3 bills. pageSelected depends on
    // indexes 2 and 3.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Page_Contact"));
    DataGrid *contacts = addDetailPage(
        m_pages, "收件单位", "Grid_Contact", m_data.Qry_Contact,
        {CommandName::AddContact, CommandName::EditContact, CommandName::DelContact}, {});
    // detailMenu tells items apart by these captions, so each must be passed exactly as written
    // here.
    const QString refresh = QStringLiteral("刷新"), chooser = QStringLiteral("设置列显示"),
                  save = QStringLiteral("保存列属性"), separator = QStringLiteral("|");
    detailMenu(contacts,
               {CommandName::AddContact, CommandName::EditContact, CommandName::DelContact},
               QStringLiteral("Contact"), {refresh, chooser, save});
    DataGrid *activities = addDetailPage(
        m_pages, "联系活动", "Grid_Sch", m_data.Qry_Schedule,
        {CommandName::AddSchedule, CommandName::EditSchedule, CommandName::DelSchedule}, {});
    detailMenu(activities,
               {CommandName::AddSchedule, CommandName::EditSchedule, CommandName::DelSchedule},
               QStringLiteral("Schedule"), {refresh, separator, save});
    DataGrid *quotes = addDetailPage(m_pages, "报价记录", "DBGridEh1", m_data.Qry_Daily,
                                     {CommandName::Addbj, CommandName::editbj, CommandName::Delbj},
                                     {QStringLiteral("报价单")});
    // The blank-suffixed save caption matches no named branch in detailMenu, so it falls to the
    // final branch, which saves the layout.
    detailMenu(quotes, {CommandName::Addbj, CommandName::editbj, CommandName::Delbj},
               QStringLiteral("bj"), {chooser, save + QLatin1Char(' '), refresh});
    DataGrid *bills = addDetailPage(
        m_pages, "交易记录", "Grid_Sale", m_data.Qry_BILL,
        {CommandName::AddBill, CommandName::EditBill, CommandName::DelBill},
        {QStringLiteral("对账单"), QStringLiteral("请款单"), QStringLiteral("货物标签")});
    // The bill page also refreshes, after its own separator.
    detailMenu(bills, {CommandName::AddBill, CommandName::EditBill, CommandName::DelBill},
               QStringLiteral("bill"), {save, separator, refresh});
    connect(m_pages, &QTabWidget::currentChanged, this, &TFrm_Custom::pageSelected);
    return m_pages;
}

// Builds one detail tab: a strip of command buttons, then print buttons (some followed by a mail
// button), then a stretch, then the grid. The grid's double-click runs the second command, which
// is the edit command on every page.
DataGrid *TFrm_Custom::addDetailPage(QTabWidget *pages, const char *caption, const char *gridName,
                                     RecordSet *set, const QStringList &commands,
                                     const QStringList &printButtons)
{
    auto *page = new QWidget(pages);
    auto *strip = new QHBoxLayout;
    for (const QString &name : commands) {
        auto *b = new QToolButton(page);
        b->setObjectName(QStringLiteral("Btn_") + name);
        b->setAutoRaise(true);
        if (QAction *a = command(name))
            b->setDefaultAction(a);
        strip->addWidget(b);
    }
    for (const QString &text : printButtons) {
        auto *b = new QToolButton(page);
        b->setText(text);
        b->setAutoRaise(true);
        // The caption is captured by value; printFromButton chooses the report from it.
        connect(b, &QToolButton::clicked, this, [this, text] { printFromButton(text); });
        // Sorts the print buttons for applyRights: the goods label follows its own right,
        // statements and payment requests join m_statementButtons, and the quotation button is
        // governed by no right.
        if (text == QStringLiteral("货物标签"))
            m_labelButton = b;
        else if (text != QStringLiteral("报价单"))
            m_statementButtons << b;
        // Numbered by position in the page's list. For example, the bill page gives 对账单
        // Btn_Print_0, 请款单 Btn_Print_1 and 货物标签 Btn_Print_2.
        b->setObjectName(QStringLiteral("Btn_Print_") +
                         QString::number(printButtons.indexOf(text)));
        strip->addWidget(b);
        // On the bill page this places the mail button between 请款单 and 货物标签.
        if (text == QStringLiteral("报价单") || text == QStringLiteral("请款单"))
            strip->addWidget(mailButton(page, text == QStringLiteral("报价单")));
    }
    strip->addStretch();
    auto *grid = new DataGrid(page);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setRecordSet(set);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // QStringList::value gives an empty string when there are fewer than two commands;
    // runIfEnabled then finds no action and does nothing.
    const QString edit = commands.value(1);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this, edit] { runIfEnabled(edit); });
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(strip);
    layout->addWidget(grid, 1);
    pages->addTab(page, QString::fromUtf8(caption));
    return grid;
}

QToolButton *TFrm_Custom::mailButton(QWidget *page, bool quotation)
{
    // Both mail variants send the lines of the current bill.
    const auto lines = DocumentMailer::Lines::OfCurrentBill;
    auto *b = new QToolButton(page);
    b->setText(QStringLiteral("发送邮件"));
    b->setAutoRaise(true);
    // The quotation's mail button sends its one report directly and is not added to any rights
    // list.
    if (quotation) {
        b->setObjectName(QStringLiteral("Btn_Mail_bj"));
        connect(b, &QToolButton::clicked, this, [this, lines] {
            DocumentMailer::mailReport(this, QStringLiteral("frx_bj"), lines);
        });
        return b;
    }
    // The statement or the payment request, as the operator picks.
    b->setObjectName(QStringLiteral("Btn_Mail_Bill"));
    b->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(b);
    menu->addAction(QStringLiteral("对账单"), this, [this, lines] {
        DocumentMailer::mailReport(this, QStringLiteral("frx_dz"), lines);
    });
    menu->addAction(QStringLiteral("请款单"), this, [this, lines] {
        DocumentMailer::mailReport(this, QStringLiteral("frx_Bills"), lines);
    });
    b->setMenu(menu);
    // Joins the statement buttons, so the same right that governs printing statements also governs
    // mailing them.
    m_statementButtons << b;
    return b;
}

void TFrm_Custom::detailMenu(DataGrid *grid, const QStringList &commands, const QString &key,
                             const QStringList &items)
{
    // Parented to the grid, so the menu lives exactly as long as the grid does.
    auto *menu = new QMenu(grid);
    for (const QString &c : commands)
        if (QAction *a = command(c))
            menu->addAction(a);
    RecordSet *set = grid->recordSet();
    menu->addAction(QStringLiteral("修改记录"), this, [this, set] {
        // The history is looked up by the value of the set's own key field in the current row.
        showRecordHistory(this, *set, set->value(set->keyField()).toString());
    });
    menu->addSeparator();
    // Each page has its own order; a "|" is a separator, "保存列属性 " keeps its blank.
    for (const QString &item : items) {
        if (item == QStringLiteral("|"))
            menu->addSeparator();
        else if (item == QStringLiteral("刷新"))
            menu->addAction(item, this, [this, grid, set, key] {
                // Reopens the set first so that BuildGridColumns lays out the reloaded columns
                // under this page's key.
                set->reopen();
                BuildGridColumns(grid, set, key);
            });
        else if (item == QStringLiteral("设置列显示"))
            menu->addAction(item, this, [grid] { chooseGridColumns(grid); });
        else
            menu->addAction(item, this, [grid, key] { SaveGridLayout(grid, key, true); });
    }
    // Captures only grid and menu, which share a lifetime.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [grid, menu](const QPoint &at) { menu->exec(grid->viewport()->mapToGlobal(at)); });
}

// Handles unmodified F5 in the customer grid. Accepting the ShortcutOverride tells Qt to deliver
// the key as a key press instead of firing a shortcut. The refresh runs only on the KeyPress, so
// it happens once per press. F5 with any modifier passes through unchanged.
bool TFrm_Custom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_custGrid &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            // Claimed before the shortcuts are looked at, so the frame's F5 stays out.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                refreshCustomers();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

DataGrid *TFrm_Custom::grid(const QString &objectName) const
{
    // Looks a grid up by object name among all descendants; returns null when no child has that
    // name.
    return findChild<DataGrid *>(objectName);
}

// Quotations are previewed. Statements and payment requests are printed with the amount in words.
// Every other caption, which can only be the goods label, previews the envelope-label report.
void TFrm_Custom::printFromButton(const QString &caption)
{
    const auto lines = ReportPrinter::Lines::OfCurrentBill;
    if (caption == QStringLiteral("报价单"))
        ReportPrinter::previewReport(this, QStringLiteral("frx_bj"), lines);
    else if (caption == QStringLiteral("对账单"))
        ReportPrinter::printWithAmountInWords(this, QStringLiteral("frx_dz"), lines);
    else if (caption == QStringLiteral("请款单"))
        ReportPrinter::printWithAmountInWords(this, QStringLiteral("frx_Bills"), lines);
    else
        ReportPrinter::previewReport(this, QStringLiteral("frx_EnveLabel"), lines);
}

void TFrm_Custom::applyRights()
{
    const CurrentOperator &op = m_data.op();
    // The numbers are the operator's right indexes; each control is simply enabled or disabled by
    // its right.
    m_searchButton->setEnabled(op.right(5));
    m_exportMenu->setEnabled(op.right(6));
    for (QToolButton *b : std::as_const(m_statementButtons))
        b->setEnabled(op.right(31));
    // Null-checked because m_labelButton is set only when a 货物标签 print button was created.
    if (m_labelButton)
        m_labelButton->setEnabled(op.right(32));
}

void TFrm_Custom::runIfEnabled(const QString &name)
{
    QAction *a = command(name);
    // Rights act through the actions, so a disabled action blocks the double-click too.
    if (a && a->isEnabled())
        a->trigger();
}

void TFrm_Custom::writeCount()
{
    emit countChanged(CustomerList::countText(m_data.Qry_Cust->rowCount()));
}

bool TFrm_Custom::loadCustomers(const CustomerFilter &filter, bool count)
{
    // The wait cursor is restored before any error dialog, so the message never appears under it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = CustomerList::load(m_data, filter);
    QApplication::restoreOverrideCursor();
    // A failed load returns before the layout and count steps, leaving the grid's layout and the
    // status bar as they were.
    if (!ok) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("读取客户资料失败：") + m_data.Qry_Cust->lastError());
        return false;
    }
    layoutCustomers();
    if (count)
        writeCount();
    return true;
}

void TFrm_Custom::layoutCustomers()
{
    BuildGridColumns(m_custGrid, m_data.Qry_Cust, kCustomKey);
}

void TFrm_Custom::open()
{
    applyRights();
    Database &db = m_data.db();
    const CurrentOperator &op = m_data.op();
    // The initial list is every customer, narrowed by scopedTo unless the operator holds the
    // see-all right.
    loadCustomers(CustomerList::all().scopedTo(db, op, CustomerList::kSeeAllRight));
    // Without right 41 the details, too, show the operator's own rows only.
    m_data.scopeDetails(op.right(CustomerList::kSeeAllRight) ? QString() : op.name());
    // The detail links are switched on only after scopeDetails has set their scope.
    for (DetailLink *link :
         {m_data.contactLink(), m_data.scheduleLink(), m_data.dailyLink(), m_data.billLink()})
        link->setActive(true);
    // Only the contact and activity grids are laid out here; the quotation and bill grids are laid
    // out when their tabs are selected.
    BuildGridColumns(grid(QStringLiteral("Grid_Contact")), m_data.Qry_Contact,
                     QStringLiteral("Contact"));
    BuildGridColumns(grid(QStringLiteral("Grid_Sch")), m_data.Qry_Schedule,
                     QStringLiteral("Schedule"));
    refreshTree();
}

void TFrm_Custom::refreshTree()
{
    LoadCategoryTree(m_data, m_tree, kCategoryTable, QStringLiteral("客户分类"));
    // Makes the first top-level node current without loading customers, because only a
    // double-click filters the list.
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void TFrm_Custom::filterByNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    Database &db = m_data.db();
    // A top-level node has no parent and stands for every category. An empty code from a child
    // also falls back to all customers.
    const QString code = item->parent() ? categoryCode(item) : QString();
    const CustomerFilter f =
        code.isEmpty() ? CustomerList::all() : CustomerList::inCategory(db, code);
    loadCustomers(f.scopedTo(db, m_data.op(), CustomerList::kSeeAllRight));
}

bool TFrm_Custom::quickSearch()
{
    // Refuses a blank field caption before any database lookup.
    if (m_fieldCombo->currentText().trimmed().isEmpty()) {
        Prompt::info(this, QStringLiteral("提示"), QStringLiteral("请选择一种查询条件进行查询！"));
        return false;
    }
    Database &db = m_data.db();
    // Maps the visible caption back to its column. An empty result means the caption no longer
    // matches any customer column.
    const QString column = CustomerList::columnForCaption(db, m_fieldCombo->currentText());
    if (column.isEmpty()) {
        Prompt::warn(this, QStringLiteral("提示"),
                     QStringLiteral("找不到“%1”对应的客户字段，请检查列设置。")
                         .arg(m_fieldCombo->currentText()));
        return false;
    }
    // Off during the load, so neither Enter nor a second click can start another search meanwhile.
    m_searchButton->setEnabled(false);
    const CustomerFilter f = CustomerList::quickSearch(db, column, m_key->text())
                                 .scopedTo(db, m_data.op(), CustomerList::kSeeAllRight);
    const bool ok = loadCustomers(f);
    // A failed search must not leave the button off.
    m_searchButton->setEnabled(m_data.op().right(5));
    return ok;
}

// Reloads the current filter as it stands. Unlike loadCustomers, it emits no new count, and it
// relays the grid even after a failed reopen.
void TFrm_Custom::refreshCustomers()
{
    if (!m_data.Qry_Cust->reopen())
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("读取客户资料失败：") + m_data.Qry_Cust->lastError());
    layoutCustomers();
}

void TFrm_Custom::forgetQuickFilter()
{
    m_key->clear();
    m_tree->clearSelection();
    // Clearing the current item as well as the selection leaves no node highlighted.
    m_tree->setCurrentItem(nullptr);
}

// Runs on every tab change. Each time the quotation or bill tab is chosen, its link is unscoped,
// refreshed and laid out again.
void TFrm_Custom::pageSelected(int index)
{
    // Quotations and bills of the customer are shown whoever entered them.
    if (index == 2) {
        m_data.unscopeDetail(m_data.dailyLink());
        m_data.dailyLink()->refresh();
        BuildGridColumns(grid(QStringLiteral("DBGridEh1")), m_data.Qry_Daily, QStringLiteral("Bj"));
    } else if (index == 3) {
        m_data.unscopeDetail(m_data.billLink());
        m_data.billLink()->refresh();
        BuildGridColumns(grid(QStringLiteral("Grid_Sale")), m_data.Qry_BILL,
                         QStringLiteral("Bill"));
        // The bill lines follow the current bill once the bill tab has been shown.
        m_data.billDetailLink()->setActive(true);
    }
}

void TFrm_Custom::mailCustomer()
{
    RecordSet *list = m_data.Qry_Cust;
    // Does nothing when the customer list has no current row.
    if (list->currentRow() < 0)
        return;
    // The address is the trimmed email field of the current customer; the subject is the company
    // name followed by a greeting.
    QUrl url(QStringLiteral("mailto:") + list->value(QStringLiteral("email")).toString().trimmed());
    // Through QUrlQuery so that "&", "=", "+" and "#" in a company name stay in the subject.
    QUrlQuery query;
    query.addQueryItem(
        QStringLiteral("subject"),
        QString(QUrl::toPercentEncoding(list->value(QStringLiteral("Company")).toString() +
                                        QStringLiteral("你好"))));
    url.setQuery(query);
    Prompt::open(this, url);
}

void TFrm_Custom::openHomePage()
{
    RecordSet *list = m_data.Qry_Cust;
    // Does nothing when there is no current customer; otherwise the trimmed url field is opened.
    if (list->currentRow() < 0)
        return;
    // As the editor does: an address that has its scheme keeps it.
    Prompt::open(this,
                 QUrl::fromUserInput(list->value(QStringLiteral("url")).toString().trimmed()));
}

QList<int> TFrm_Custom::selectedCustomers() const
{
    // Row numbers as DataGrid reports them.
    return m_custGrid->selectedRowNumbers();
}
