/*
 * Shows one dictionary kind's shared record set in a grid, with a row of buttons above it and a
 * status bar that counts the rows. The constructor reopens the set on every row and lays the grid
 * out. Add and edit run a modal DictionaryEditor built from the same data module and kind, then
 * recount. Delete asks first. Search runs DictionarySearchDialog, whose searched signal calls
 * relayout. In picking mode, the pick button or a grid double-click copies the current row's
 * values into m_picked and accepts. Buttons are enabled from the operator's rights (rightsGated
 * kinds) or by followCommands. done saves the grid layout before closing.
 */
#include "dictionarylist.h"

#include "dictionaryeditor.h"
#include "dictionarykind.h"
#include "dictionaryrules.h"
#include "dictionarysearchdialog.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/commands.h"
#include "widgets/datagrid.h"
#include "widgets/gridexport.h"
#include "widgets/gridprint.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

DictionaryList::DictionaryList(TFrm_Data &data, const DictionaryKind &kind, QWidget *parent)
    : QDialog(parent), m_data(data), m_kind(kind), m_set(kind.set(data))
{
    setObjectName(kind.listName);
    setWindowTitle(kind.listCaption());
    resize(640, 420);

    auto *title = new QLabel(kind.listCaption(), this);
    title->setObjectName(QStringLiteral("Label_Title"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);

    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    m_add = addButton("Btn_Add", QStringLiteral("新增&A"));
    m_edit = addButton("Btn_Edit", QStringLiteral("编辑&E"));
    m_delete = addButton("Btn_Del", QStringLiteral("删除&D"));
    if (!kind.searchName.isEmpty())
        m_search = addButton("Btn_Search", QStringLiteral("查找&S"));
    m_excel = addButton("Btn_Excel", QStringLiteral("Excel"));
    m_print = addButton("Btn_Print", QStringLiteral("打印&P"));
    // The pick button is made for every kind, so m_select is never null. It stays hidden until
    // setPicking(true).
    m_select = addButton("Btn_Select", kind.pickCaption);
    m_select->setVisible(false);
    // m_search is null for kinds without a search dialog, so the null check leaves that button out
    // of the header.
    for (QPushButton *b : {m_add, m_edit, m_delete, m_search, m_excel, m_print, m_select})
        if (b)
            header->addWidget(b);

    connect(m_add, &QPushButton::clicked, this, &DictionaryList::addRow);
    connect(m_edit, &QPushButton::clicked, this, &DictionaryList::editRow);
    connect(m_delete, &QPushButton::clicked, this, &DictionaryList::deleteRow);
    if (m_search)
        connect(m_search, &QPushButton::clicked, this, &DictionaryList::openSearch);
    connect(m_excel, &QPushButton::clicked, this, &DictionaryList::exportExcel);
    connect(m_print, &QPushButton::clicked, this, &DictionaryList::print);
    connect(m_select, &QPushButton::clicked, this, &DictionaryList::pick);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    if (!kind.sortable)
        m_grid->horizontalHeader()->setSectionsClickable(false);
    auto *menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // The context menu repeats the three row buttons. Each action copies its button's text and
    // enabled state. It refreshes that state on aboutToShow, because rights or followCommands may
    // change the buttons after this point.
    const std::pair<QPushButton *, void (DictionaryList::*)()> entries[] = {
        {m_add, &DictionaryList::addRow},
        {m_edit, &DictionaryList::editRow},
        {m_delete, &DictionaryList::deleteRow}};
    for (const auto &[button, slot] : entries) {
        QAction *a = menu->addAction(button->text(), this, slot);
        a->setEnabled(button->isEnabled());
        connect(menu, &QMenu::aboutToShow, a, [a, b = button] { a->setEnabled(b->isEnabled()); });
    }
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->exec(m_grid->viewport()->mapToGlobal(at)); });
    // Opened to pick (the quotation's 选择, the bill's bank): a double-click chooses, as in
    // the other pickers, instead of opening the editor.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        // m_picking is read at click time, so a later setPicking call changes what a double-click
        // does. In both modes a disabled button also disables its double-click.
        if (m_picking) {
            if (m_select->isEnabled())
                pick();
        } else if (m_edit->isEnabled()) {
            editRow();
        }
    });

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    bar->addWidget(m_status, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(bar);

    // Uses the rights numbers listed on DictionaryKind. Only banks gate the pick button here; for
    // other kinds it stays enabled.
    if (kind.rightsGated) {
        const CurrentOperator &op = data.op();
        m_excel->setEnabled(op.right(12));
        m_print->setEnabled(op.right(13));
        if (m_search)
            m_search->setEnabled(op.right(15));
        if (kind.id == DictionaryKind::Banks)
            m_select->setEnabled(op.right(15));
    }

    // Every opening shows the whole list again, whatever an earlier search left.
    if (!m_set->open(kind.openStatement()))
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("打开%1列表失败：%2").arg(kind.noun, m_set->lastError()));
    // If the open failed, relayout returns early. The grid then has no columns and the status text
    // stays empty.
    relayout();
}

// With autoDefault off, a focused header button does not become the dialog's default. Enter then
// cannot press it.
QPushButton *DictionaryList::addButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Only the three row buttons follow commands. Export, print, search and pick keep whatever the
// constructor set.
void DictionaryList::followCommands(Commands &commands)
{
    followCommand(commands, m_add, m_kind.addCommand);
    followCommand(commands, m_edit, m_kind.editCommand);
    followCommand(commands, m_delete, m_kind.deleteCommand);
}

// A button follows the enabled state of its command, so the operator's rights govern both.
void DictionaryList::followCommand(Commands &commands, QPushButton *button, const QString &command)
{
    // If no action exists under the command name, the button keeps its current state. The
    // connection uses the button as context, so it is dropped when the button is destroyed.
    QAction *a = commands.action(command);
    if (!a)
        return;
    button->setEnabled(a->isEnabled());
    connect(a, &QAction::changed, button, [a, button] { button->setEnabled(a->isEnabled()); });
}

void DictionaryList::setPicking(bool on)
{
    m_picking = on;
    m_select->setVisible(on);
}

QString DictionaryList::statusText() const
{
    return m_status->text();
}

// Rebuilds the columns under the kind's grid key and recounts. It does nothing while the set is
// closed.
void DictionaryList::relayout()
{
    if (!m_set->isOpen())
        return;
    BuildGridColumns(m_grid, m_set, m_kind.gridKey);
    m_status->setText(m_kind.countText(m_set->rowCount()));
}

// Only recounts. The set stays open on the same statement, so the columns do not need rebuilding.
void DictionaryList::afterEdit()
{
    if (m_set->isOpen())
        m_status->setText(m_kind.countText(m_set->rowCount()));
}

// The count is refreshed after the editor closes, whether it was accepted or cancelled.
void DictionaryList::addRow()
{
    DictionaryEditor editor(m_data, m_kind, DictionaryEditor::Mode::Add, this);
    editor.exec();
    afterEdit();
}

void DictionaryList::editRow()
{
    DictionaryEditor editor(m_data, m_kind, DictionaryEditor::Mode::Edit, this);
    editor.exec();
    afterEdit();
}

// With no open set or no current row, it returns without asking. After a failed delete the error
// is shown and the count is still refreshed.
void DictionaryList::deleteRow()
{
    if (!m_set->isOpen() || m_set->currentRow() < 0)
        return;
    if (!Prompt::askDangerous(this, QStringLiteral("提示"), m_kind.deleteQuestion()))
        return;
    if (!m_set->removeCurrent())
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("删除失败：%1").arg(m_set->lastError()));
    afterEdit();
}

// Each search the dialog runs calls relayout, so the columns and count follow the list while the
// operator types.
void DictionaryList::openSearch()
{
    if (m_kind.searchName.isEmpty())
        return;
    DictionarySearchDialog dialog(m_data, m_kind, this);
    connect(&dialog, &DictionarySearchDialog::searched, this, &DictionaryList::relayout);
    dialog.exec();
}

void DictionaryList::exportExcel()
{
    ExportGridToExcel(m_set, m_grid);
}

void DictionaryList::print()
{
    if (!m_set->isOpen())
        return;
    PrintPreviewGrid(m_grid, m_kind.printTitle(), this);
}

// Returns false without a message when the screen is not picking or picking is not allowed.
bool DictionaryList::pick()
{
    if (!m_picking || !m_select->isEnabled())
        return false;
    // Handing back blanks would wipe what the operator had in the asking editor.
    if (!m_set->isOpen() || m_set->currentRow() < 0) {
        Prompt::info(this, QStringLiteral("提示"),
                     QStringLiteral("没有可选择的%1记录。").arg(m_kind.noun));
        return false;
    }
    // The values come out in the order of m_kind.columns().
    m_picked = Dictionaries::currentValues(m_set, m_kind.columns());
    accept();
    return true;
}

// The set is shared, so the layout is saved only when this grid still shows it.
void DictionaryList::done(int result)
{
    if (m_set->isOpen() && m_grid->recordSet() == m_set)
        SaveGridLayout(m_grid, m_kind.gridKey, false);
    QDialog::done(result);
}
