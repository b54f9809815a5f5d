/*
 * Modal operator-management dialog with two tabs: operators from the admin table and roles from
 * T_Part, each row carrying its id and an image index in item data. Buttons and double-clicks act
 * on the current tab: add and delete only on the operators tab, edit on both, and editing runs the
 * rights editor through a replaceable runner. Operators load at construction, on the context
 * menu's refresh and after every save; roles reload each time their tab is shown. Deleting asks
 * first.
 */
#include "operatorlist.h"

#include "model/datamodule.h"
#include "operatorstore.h"
#include "widgets/seams.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kWarn = QStringLiteral("警告");

// Widths apply by column position; columns past the end of the width list keep the default width.
QTreeWidget *makeList(QWidget *parent, const char *name, const QStringList &titles,
                      const QList<int> &widths)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(titles);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths[i]);
    return list;
}

// Image 0 gives the yes icon and any other value the no icon, matching the ImageRole meaning.
QIcon imageIcon(int image)
{
    return QApplication::style()->standardIcon(image == 0 ? QStyle::SP_DialogYesButton
                                                          : QStyle::SP_DialogNoButton);
}
} // namespace

TFrm_UserList::TFrm_UserList(TFrm_Data &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("Frm_UserList"));
    setWindowTitle(QStringLiteral("操作员管理"));
    // The default runner shows the editor modally; setEditorRunner can replace it before any
    // button is used.
    m_runEditor = [](TFrm_UserLimit &editor) { editor.exec(); };

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *userPage = new QWidget;
    userPage->setObjectName(QStringLiteral("TS_User"));
    auto *rolePage = new QWidget;
    rolePage->setObjectName(QStringLiteral("TS_Part"));
    m_users = makeList(userPage, "ListView1",
                       {QStringLiteral("编号"), QStringLiteral("用户姓名"), QStringLiteral("角色"),
                        QStringLiteral("用户描述")},
                       {60, 80, 80, 150});
    m_roles =
        makeList(rolePage, "ListView2",
                 {QStringLiteral("编号"), QStringLiteral("角色名称"), QStringLiteral("角色描述")},
                 {60, 90, 200});
    (new QVBoxLayout(userPage))->addWidget(m_users);
    (new QVBoxLayout(rolePage))->addWidget(m_roles);
    m_tabs->addTab(userPage, QStringLiteral("用户列表"));
    m_tabs->addTab(rolePage, QStringLiteral("角色列表"));

    // The refresh action sits on the operators list only and is reached through its context menu.
    auto *refresh = new QAction(QStringLiteral("刷新"), m_users);
    refresh->setObjectName(QStringLiteral("N1"));
    m_users->addAction(refresh);
    m_users->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(refresh, &QAction::triggered, this, &TFrm_UserList::loadUsers);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, giving a button focus does not make Enter press it.
        b->setAutoDefault(false);
        return b;
    };
    m_add = button("Btn_Add", QStringLiteral("新建&A"));
    auto *edit = button("Btn_Edit", QStringLiteral("修改&E"));
    m_del = button("Btn_Del", QStringLiteral("删除&D"));
    auto *exit = button("Btn_Exit", QStringLiteral("退出&Q"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_add, edit, m_del, exit})
        buttons->addWidget(b);
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_tabs, 1);
    top->addLayout(buttons);
    resize(480, 360);

    connect(m_add, &QPushButton::clicked, this, &TFrm_UserList::addOperator);
    connect(edit, &QPushButton::clicked, this, &TFrm_UserList::editSelected);
    connect(m_del, &QPushButton::clicked, this, &TFrm_UserList::deleteSelected);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_users, &QTreeWidget::itemDoubleClicked, this, &TFrm_UserList::editSelected);
    connect(m_roles, &QTreeWidget::itemDoubleClicked, this, &TFrm_UserList::editSelected);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TFrm_UserList::tabChanged);

    loadUsers();
}

void TFrm_UserList::loadUsers()
{
    // The list is cleared first, so a failed query leaves it empty behind the error message.
    m_users->clear();
    Database &db = m_data.db();
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT UserID, UserName, PartName, Remark, IsUser FROM admin ORDER BY UserID"));
    if (!q.isActive()) {
        Prompt::error(this, kWarn, QStringLiteral("读取操作员列表失败：") + db.lastError());
        return;
    }
    while (q.next()) {
        auto *item = new QTreeWidgetItem(m_users);
        // IsUser nonzero means the operator may log in and gives image 0; zero or NULL gives 1.
        // Example: IsUser 1 gives 0, IsUser 0 gives 1.
        const int image = q.value(4).toInt() != 0 ? 0 : 1;
        // Columns 0 to 3 take UserID, UserName, PartName and Remark in the order the SELECT lists
        // them; IsUser only decides the icon.
        for (int c = 0; c < 4; ++c)
            item->setText(c, q.value(c).toString());
        item->setIcon(0, imageIcon(image));
        item->setData(0, IdRole, q.value(0).toInt());
        item->setData(0, ImageRole, image);
    }
}

void TFrm_UserList::loadRoles()
{
    m_roles->clear();
    Database &db = m_data.db();
    QSqlQuery q = db.query(QStringLiteral("SELECT PartID, PartName FROM T_Part ORDER BY PartID"));
    if (!q.isActive()) {
        Prompt::error(this, kWarn, QStringLiteral("读取角色列表失败：") + db.lastError());
        return;
    }
    while (q.next()) {
        auto *item = new QTreeWidgetItem(m_roles);
        // Only number and name are filled; the description column stays empty, as the query reads
        // no description.
        item->setText(0, q.value(0).toString());
        item->setText(1, q.value(1).toString());
        item->setIcon(0, imageIcon(0));
        item->setData(0, IdRole, q.value(0).toInt());
        item->setData(0, ImageRole, 0);
    }
}

bool TFrm_UserList::onRolesTab() const
{
    // Index 1 is the roles tab, the second one added in the constructor.
    return m_tabs->currentIndex() == 1;
}

void TFrm_UserList::tabChanged()
{
    // Roles can only be edited here.
    const bool roles = onRolesTab();
    // Hidden rather than disabled, so the roles tab shows only edit and exit.
    m_add->setVisible(!roles);
    m_del->setVisible(!roles);
    if (roles)
        loadRoles();
}

int TFrm_UserList::selectedId(const QTreeWidget *list)
{
    const QTreeWidgetItem *item = list->currentItem();
    // Returns 0 when nothing is current or the current item is not selected; callers treat 0 as no
    // selection.
    return item && item->isSelected() ? item->data(0, IdRole).toInt() : 0;
}

void TFrm_UserList::runEditor(TFrm_UserLimit::Mode mode, int id)
{
    // The editor lives on the stack for the runner's call; every save reloads the operator list,
    // after a role edit too.
    TFrm_UserLimit editor(m_data, mode, id, this);
    connect(&editor, &TFrm_UserLimit::saved, this, &TFrm_UserList::loadUsers);
    m_runEditor(editor);
}

void TFrm_UserList::addOperator()
{
    if (!onRolesTab())
        runEditor(TFrm_UserLimit::Mode::AddOperator, 0);
}

void TFrm_UserList::editSelected()
{
    if (onRolesTab()) {
        // The roles tab passes the role's PartID with EditRole, the operators tab the operator's
        // UserID with EditOperator.
        if (const int id = selectedId(m_roles))
            runEditor(TFrm_UserLimit::Mode::EditRole, id);
    } else if (const int id = selectedId(m_users)) {
        runEditor(TFrm_UserLimit::Mode::EditOperator, id);
    }
}

void TFrm_UserList::deleteSelected()
{
    if (onRolesTab())
        return;
    const int id = selectedId(m_users);
    if (id == 0)
        return;
    Seams &ui = Seams::current();
    // Any answer other than Yes cancels the delete.
    if (ui.message(this, kWarn, QStringLiteral("您确认要删除该用户吗？"), Seams::Icon::Information,
                   Seams::Yes | Seams::No | Seams::SafeDefault) != Seams::Yes)
        return;
    QString error;
    switch (Operators::remove(m_data.db(), id, &error)) {
    // The system administrator is refused before the database is touched, and the list is not
    // reloaded.
    case Operators::DeleteResult::SystemAdmin:
        ui.message(this, kWarn, QStringLiteral("这是系统管理员帐号，不能删除"),
                   Seams::Icon::Information, Seams::Ok);
        return;
    case Operators::DeleteResult::Deleted:
        ui.message(this, QStringLiteral("提示"), QStringLiteral("删除用户成功!"),
                   Seams::Icon::Information, Seams::Ok);
        break;
    case Operators::DeleteResult::Failed:
        ui.message(this, QStringLiteral("失败"), QStringLiteral("删除用户失败!"),
                   Seams::Icon::Error, Seams::Ok);
        break;
    }
    // Reloads after Deleted and Failed alike, so the list shows what the database holds
    // afterwards.
    loadUsers();
}
