/*
 * Dialog for browsing and maintaining a category tree kept in a table, and optionally for picking
 * one node. A State decides what is enabled: Browsing allows adding, renaming, deleting and moving
 * through the tree, while AddingChild, AddingSibling and Renaming enable only save and cancel and
 * freeze the tree. Adding asks proposeCategoryCode for a code next to the current node; saveNew
 * inserts it through CategoryStore and draws it under its parent code. saveRename and
 * deleteSelected check the stored row first. Any purpose other than Maintain enables 选择, which
 * stores the chosen node in the login section of the ini and emits picked.
 */
#include "categoryeditor.h"

#include "categoryproposal.h"
#include "categorystore.h"
#include "categorytree.h"
#include "codelevel.h"
#include "model/datamodule.h"
#include "model/schema.h"
#include "widgets/dropdowncombo.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"
#include "widgets/showrefusal.h"
#include "widgets/unsavedinput.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kCodeBoxLength = 11; // five levels can be typed

const QString &kCaption = CategoryStore::kCaption;
const QString kLoginSection = QStringLiteral("login");

// Text-only, auto-raised tool buttons for the bar.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}
} // namespace

TFrm_Tree::TFrm_Tree(TFrm_Data &data, const QString &table, const QString &rootCaption,
                     QWidget *parent)
    : QDialog(parent), m_data(data), m_table(table), m_rootCaption(rootCaption)
{
    setObjectName(QStringLiteral("Frm_Tree"));
    setWindowTitle(rootCaption);

    auto *bar = new QHBoxLayout;
    m_add = toolButton(this, "Btn_Add", QStringLiteral("新增&A"));
    auto *menu = new QMenu(m_add);
    m_addSibling = menu->addAction(QStringLiteral("新增同级节点"));
    m_addSibling->setObjectName(QStringLiteral("N_AddSibling"));
    m_addSibling->setShortcut(QKeySequence(Qt::Key_F3));
    m_addChild = menu->addAction(QStringLiteral("新增下级节点"));
    m_addChild->setObjectName(QStringLiteral("N_AddChild"));
    m_addChild->setShortcut(QKeySequence(Qt::Key_F4));
    addAction(m_addSibling); // the shortcuts work while the menu is closed
    addAction(m_addChild);
    m_add->setMenu(menu);
    // A click on the button itself adds a child (startChild); the arrow opens the menu with both
    // choices.
    m_add->setPopupMode(QToolButton::MenuButtonPopup);
    m_edit = toolButton(this, "Btn_Edit", QStringLiteral("编辑&E"));
    m_delete = toolButton(this, "Btn_Del", QStringLiteral("删除&D"));
    m_save = toolButton(this, "Btn_Save", QStringLiteral("保存&S"));
    addSaveShortcut(m_save);
    m_cancel = toolButton(this, "Btn_Cancel", QStringLiteral("取消&C"));
    m_select = toolButton(this, "Btn_Select", QStringLiteral("选择&C"));
    auto *refreshButton = toolButton(this, "Btn_Refresh", QStringLiteral("刷新&R"));
    auto *exitButton = toolButton(this, "Btn_Exit", QStringLiteral("退出&Q"));
    for (QToolButton *b :
         {m_add, m_edit, m_delete, m_save, m_cancel, m_select, refreshButton, exitButton})
        bar->addWidget(b);
    bar->addStretch();

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->header()->hide();
    // Names change only through the boxes and saveRename, never by editing in the tree.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit_Code"));
    m_code->setMaxLength(kCodeBoxLength);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit_Name"));
    limitToColumn(m_name, table, QStringLiteral("Name"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("编码:"), m_code);
    form->addRow(QStringLiteral("名称:"), m_name);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->addLayout(form);
    rightLayout->addStretch();

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addWidget(right, 1);
    auto *top = new QVBoxLayout(this);
    top->addLayout(bar);
    top->addLayout(body);
    resize(520, 400);

    connect(m_add, &QToolButton::clicked, this, &TFrm_Tree::startChild);
    connect(m_addChild, &QAction::triggered, this, &TFrm_Tree::startChild);
    connect(m_addSibling, &QAction::triggered, this, &TFrm_Tree::startSibling);
    connect(m_edit, &QToolButton::clicked, this, &TFrm_Tree::startRename);
    connect(m_delete, &QToolButton::clicked, this, &TFrm_Tree::deleteSelected);
    connect(m_save, &QToolButton::clicked, this, &TFrm_Tree::save);
    // Enter in either box saves, as "保存" would.
    for (QLineEdit *box : {m_code, m_name})
        connect(box, &QLineEdit::returnPressed, this, [this] {
            // Enter saves only while save is enabled, that is, while adding or renaming.
            if (m_save->isEnabled())
                save();
        });
    connect(m_cancel, &QToolButton::clicked, this, &TFrm_Tree::cancelEdit);
    connect(m_select, &QToolButton::clicked, this, &TFrm_Tree::pick);
    connect(refreshButton, &QToolButton::clicked, this, &TFrm_Tree::refresh);
    connect(exitButton, &QToolButton::clicked, this, &QDialog::reject);
    // The current item, not the mouse click, drives the boxes: arrow keys select as well.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { showNode(current); });
    // Making the item current first lets pick read it; in Maintain purpose pick does nothing.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        m_tree->setCurrentItem(item);
        pick();
    });

    // A table name that isCategoryTable rejects is never loaded; the tree stays empty and the
    // database's last error is shown.
    if (!isCategoryTable(table) || !LoadCategoryTree(data, m_tree, table, rootCaption))
        dbError();
    // The boxes and 选择 start disabled; setPurpose enables 选择 for any purpose but Maintain.
    setState(State::Browsing);
    m_code->setEnabled(false);
    m_name->setEnabled(false);
    m_select->setEnabled(false);
}

void TFrm_Tree::setPurpose(Purpose purpose)
{
    m_purpose = purpose;
    m_select->setEnabled(purpose != Maintain);
    if (purpose == Maintain)
        return;
    // The node stored under Catecode becomes current, which fills the boxes through showNode; an
    // empty or unknown code leaves the selection unchanged.
    const QString code = m_data.ini().value(kLoginSection, QStringLiteral("Catecode")).trimmed();
    if (QTreeWidgetItem *item = code.isEmpty() ? nullptr : findCategoryNode(m_tree, code))
        m_tree->setCurrentItem(item);
}

void TFrm_Tree::showNode(QTreeWidgetItem *item)
{
    // While adding or renaming, current-item changes do not overwrite the boxes being typed in.
    if (m_state != State::Browsing || !item)
        return;
    // The root item has no code; it shows an empty code and the root caption.
    if (item->parent()) {
        m_code->setText(categoryCode(item));
        m_name->setText(categoryName(item));
    } else {
        m_code->clear();
        m_name->setText(m_rootCaption);
    }
    // Recomputes which buttons apply, since adding a sibling depends on the new current item.
    setState(State::Browsing);
}

void TFrm_Tree::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browsing;
    m_add->setEnabled(browsing);
    m_addChild->setEnabled(browsing);
    QTreeWidgetItem *current = m_tree->currentItem();
    // The root has no siblings, so a sibling can only be added beside a node below it.
    m_addSibling->setEnabled(browsing && current && current->parent());
    m_edit->setEnabled(browsing);
    m_delete->setEnabled(browsing);
    m_save->setEnabled(!browsing);
    m_cancel->setEnabled(!browsing);
    // The selection stays put while a category is being added or renamed.
    m_tree->setEnabled(browsing);
}

void TFrm_Tree::dbError()
{
    Prompt::error(this, QStringLiteral("错误"), m_data.db().lastError());
}

void TFrm_Tree::startChild()
{
    startAdding(true);
}

void TFrm_Tree::startSibling()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    // Repeats the enabling rule for direct calls and for the F3 shortcut.
    if (m_state == State::Browsing && current && current->parent())
        startAdding(false);
}

void TFrm_Tree::startAdding(bool child)
{
    if (m_state != State::Browsing)
        return;
    // First fills only the code and keeps the name box as it was; Code also clears the name. Error
    // and Full show their text and stay in Browsing.
    const CategoryProposal p =
        proposeCategoryCode(m_data.db(), m_table, categoryCode(m_tree->currentItem()), child);
    switch (p.kind) {
    case CategoryProposal::Kind::Error:
        Prompt::error(this, QStringLiteral("错误"), p.text);
        return;
    case CategoryProposal::Kind::Full:
        showRefusal(this, {kCaption, p.text, {}});
        return;
    case CategoryProposal::Kind::First:
        m_code->setText(p.code);
        break;
    case CategoryProposal::Kind::Code:
        m_code->setText(p.code);
        m_name->clear();
        break;
    }
    // Only a successful proposal leaves Browsing and opens both boxes for typing.
    setState(child ? State::AddingChild : State::AddingSibling);
    m_code->setEnabled(true);
    m_name->setEnabled(true);
    m_name->setFocus();
}

void TFrm_Tree::startRename()
{
    if (m_state != State::Browsing)
        return;
    // Rename what is selected, whatever an abandoned proposal left in the boxes.
    showNode(m_tree->currentItem());
    setState(State::Renaming);
    m_code->setEnabled(false);
    m_name->setEnabled(true);
    m_name->setFocus();
}

void TFrm_Tree::cancelEdit()
{
    if (m_state == State::Browsing)
        return;
    setState(State::Browsing);
    m_code->setEnabled(false);
    m_name->setEnabled(false);
}

bool TFrm_Tree::hasTypedInput() const
{
    const QString name = m_name->text().trimmed();
    // While renaming, input counts only if the trimmed name differs from the node's; while adding,
    // any non-blank name counts, and a typed code alone does not.
    if (m_state == State::Renaming)
        return name != categoryName(m_tree->currentItem());
    return m_state != State::Browsing && !name.isEmpty();
}

void TFrm_Tree::reject()
{
    // Success is read from the state, because the save steps return nothing and stay out of
    // Browsing on a refusal or error.
    const bool mayGo = mayDropInput(this, hasTypedInput(), [this] {
        save();
        return m_state == State::Browsing;
    });
    if (mayGo)
        QDialog::reject();
}

void TFrm_Tree::save()
{
    // In Browsing there is nothing to save.
    if (m_state == State::Renaming)
        saveRename();
    else if (m_state != State::Browsing)
        saveNew();
}

void TFrm_Tree::saveNew()
{
    const QString code = m_code->text().trimmed();
    const QString name = m_name->text().trimmed();
    CategoryStore store(m_data.db(), m_table);
    // A refusal from checkNew stops before any insert; the row records the operator's name.
    if (const auto r = store.checkNew(code))
        return showRefusal(this, *r);
    if (!store.insert(code, name, m_data.op().name()))
        return dbError();

    // Drawn under the node of its parent code, which may not be the selected node.
    const QString parentCode = categoryParentCode(code);
    // With no parent code, or no node drawn for it, the new node goes under the root item.
    QTreeWidgetItem *parent = parentCode.isEmpty() ? nullptr : findCategoryNode(m_tree, parentCode);
    if (!parent)
        parent = m_tree->topLevelItem(0);
    auto *item = new QTreeWidgetItem(parent, {categoryNodeText(code, name)});
    item->setData(0, kCategoryCodeRole, code);
    item->setData(0, kCategoryNameRole, name);
    parent->setExpanded(true);
    setState(State::Browsing);
    m_code->setEnabled(false);
    m_name->setEnabled(false);
    // Set after returning to Browsing, so showNode fills the boxes with the new node.
    m_tree->setCurrentItem(item);
}

void TFrm_Tree::saveRename()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    // The root or no selection gives an empty code, which is refused.
    const QString code = item && item->parent() ? categoryCode(item) : QString();
    const QString again = QStringLiteral("请点击取消按钮再重新选择一个节点进行编辑!");
    if (code.isEmpty())
        return showRefusal(this, {kCaption, again, {}, Refusal::Icon::Question});
    CategoryStore store(m_data.db(), m_table);
    // No value means a database error; false means the row is no longer stored.
    const std::optional<bool> there = store.exists(code);
    if (!there)
        return dbError();
    if (!*there)
        return showRefusal(
            this,
            {kCaption, QStringLiteral("您选择的节点不存在,") + again, {}, Refusal::Icon::Question});
    const QString name = m_name->text().trimmed();
    if (!store.rename(code, name))
        return dbError();
    // Only this item is redrawn; the tree is not reloaded.
    item->setText(0, categoryNodeText(code, name));
    item->setData(0, kCategoryNameRole, name);
    m_code->setEnabled(false);
    m_name->setEnabled(false);
    setState(State::Browsing);
}

void TFrm_Tree::deleteSelected()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    // The root cannot be deleted, and nothing is deleted while editing.
    if (m_state != State::Browsing || !item || !item->parent())
        return;
    const QString code = categoryCode(item);
    CategoryStore store(m_data.db(), m_table);
    // CategoryStore decides, from the code and whether the node has children, whether deleting is
    // refused.
    if (const auto r = store.checkDelete(code, item->childCount() > 0))
        return showRefusal(this, *r);
    const int answer = Seams::current().message(
        this, kCaption, QStringLiteral("你真的要删除所选择的目录吗？"), Seams::Icon::Question,
        Seams::Ok | Seams::Cancel | Seams::SafeDefault);
    if (answer != Seams::Ok)
        return;
    if (!store.remove(code))
        return dbError();
    delete item; // the tree moves the current item on, and the boxes follow
}

void TFrm_Tree::refresh()
{
    // Leaving the edit first re-enables the tree, so showNode follows the reloaded selection.
    if (m_state != State::Browsing)
        cancelEdit();
    // Even after a failed load the root is made current.
    if (!LoadCategoryTree(m_data, m_tree, m_table, m_rootCaption))
        dbError();
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void TFrm_Tree::pick()
{
    if (m_purpose == Maintain || m_state != State::Browsing)
        return;
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // Picking the root gives an empty code and the root caption as its name.
    const QString code = item->parent() ? categoryCode(item) : QString();
    const QString name = item->parent() ? categoryName(item) : m_rootCaption;
    // Catecode is what setPurpose reads to preselect the node next time.
    m_data.ini().setValue(kLoginSection, QStringLiteral("Category"), name);
    m_data.ini().setValue(kLoginSection, QStringLiteral("Catecode"), code);
    emit picked(code, name);
    // Receivers of picked run before the dialog closes.
    accept();
}
