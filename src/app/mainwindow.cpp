/*
 * The main frame keeps a command set, a table from command names to handlers, and an MDI area of
 * child windows. Each command's action is bound once to runHandler, which looks the handler up at
 * trigger time, so handlers can be installed after construction, and a command without one shows
 * the not-yet prompt. Child windows come from factories registered by kind, with at most one per
 * kind. Menus, the toolbar and the status bar reuse the command actions, so rights applied after
 * an operator change show everywhere. The first show creates the folders, reads the title and
 * opens the customer workspace.
 */
#include "mainwindow.h"

#include "commandtable.h"
#include "logindialog.h"
#include "model/apphome.h"
#include "model/commandnames.h"
#include "model/datamodule.h"
#include "widgets/commands.h"
#include "widgets/exceptionguard.h"
#include "widgets/seams.h"
#include "widgets/taborder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
const char *kHomePage = "https://www.lanzhou-k7.cn/";
} // namespace

TFrm_Main::TFrm_Main(TFrm_Data &data, QWidget *parent)
    : QMainWindow(parent), m_data(data), m_commands(new Commands(this)), m_mdi(new QMdiArea(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("TFrm_Main"));
    setWindowTitle(QString::fromUtf16(TFrm_Login::kTitle));
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // One-second interval; the timer starts only when an operator logs in.
    m_timer->setInterval(1000);
    registerCommands(*m_commands);
    orderTabsOfEveryDialog(this);
    // Command shortcuts work wherever the focus is in the frame.
    for (const QString &name : m_commands->names())
        addAction(m_commands->action(name));
    // Each action is bound before any handler exists. The connection resolves the handler when
    // triggered, so the order of the setHandler calls below does not matter.
    for (const QString &name : m_commands->names())
        bind(name);
    buildMenus();
    buildToolBar();
    buildStatusBar();

    setHandler(CommandName::N2, [this] { close(); });
    setHandler(CommandName::Sys_Relogin, [this] { relogin(); });
    setHandler(CommandName::ToolButton5,
               [this] { Prompt::open(this, QUrl(QString::fromLatin1(kHomePage))); });
    // The add and edit items run the command handlers even while the commands are off;
    // deleting is never allowed past the rights, so "删除" follows DelCust.
    setHandler(CommandName::MenuItem3, [this] { runHandler(CommandName::AddCust); });
    setHandler(CommandName::N22, [this] { runHandler(CommandName::EditCust); });
    QAction *delCust = m_commands->action(CommandName::DelCust);
    QAction *n36 = m_commands->action(CommandName::N36);
    // The menu item follows DelCust's enabled state from now on and starts with its current state.
    // The handler checks again, so a trigger while DelCust is off does nothing.
    connect(delCust, &QAction::enabledChanged, n36, &QAction::setEnabled);
    n36->setEnabled(delCust->isEnabled());
    setHandler(CommandName::N36, [this, delCust] {
        if (delCust->isEnabled())
            runHandler(CommandName::DelCust);
    });
    // Submenu header commands get an empty handler, so triggering them opens nothing and shows no
    // not-yet prompt.
    for (const char *submenu : {CommandName::sys_Import, CommandName::M_designreport,
                                CommandName::MenuItem2, CommandName::N38})
        setHandler(QString::fromLatin1(submenu), [] {});
    connect(&m_data.op(), &CurrentOperator::changed, this, &TFrm_Main::onOperatorChanged);
}

TFrm_Main::~TFrm_Main() = default;

void TFrm_Main::bind(const QString &name)
{
    QAction *a = m_commands->action(name);
    connect(a, &QAction::triggered, this, [this, name] { runHandler(name); });
}

// Refuses an unregistered name with a warning and false. A second call for the same command
// replaces the earlier handler.
bool TFrm_Main::setHandler(const QString &command, Handler handler)
{
    if (!m_commands->action(command)) {
        qWarning("setHandler: \"%s\" is not a registered command", qPrintable(command));
        return false;
    }
    m_handlers.insert(command, std::move(handler));
    return true;
}

void TFrm_Main::runHandler(const QString &command)
{
    const auto it = m_handlers.constFind(command);
    // A missing entry and an empty function both count as not implemented.
    if (it == m_handlers.constEnd() || !*it) {
        Prompt::notYet(this);
        return;
    }
    // A command that throws (out of memory, say) ends with a message; the program goes on.
    const Handler handler = *it;
    QString caption = m_commands->action(command)->text();
    // The caption for an error message drops a trailing mnemonic and then every ampersand: 确定(&Y)
    // becomes 确定, and Sa&ve becomes Save.
    caption.remove(QRegularExpression(QStringLiteral(R"(\(?&\w\)?$)"))).remove(u'&');
    ExceptionGuard::run(this, caption, handler);
}

namespace {
// Menu items with names of their own that run a command: the item is a second action that
// shows the command's caption and state and triggers it.
const char *menuItemOf(const char *command)
{
    // Compared by string content. A null result means the command's own action goes into the menu.
    static const std::pair<const char *, const char *> items[] = {
        {CommandName::M_Backup, "Sys_Backup"},
        {CommandName::Cust_Category, "CustContact1"},
        {CommandName::M_Goods, "N39"},
        {CommandName::AddGoods, "A1"},
        {CommandName::EditGoods, "E1"},
        {CommandName::DelGoods, "D1"},
        {CommandName::m_bj, "N10"},
        {CommandName::M_jy, "Mjy1"}};
    for (const auto &[cmd, item] : items)
        if (qstrcmp(cmd, command) == 0)
            return item;
    return nullptr;
}
} // namespace

QAction *TFrm_Main::boundMenuItem(const QString &name, QAction *command)
{
    // The item is a separate action owned by the frame. follow copies the text, icon, state and
    // tooltip now and on every change of the command, and triggering the item triggers the
    // command, so the same handler runs.
    auto *item = new QAction(this);
    item->setObjectName(name);
    auto follow = [item, command] {
        item->setText(command->text());
        item->setIcon(command->icon());
        item->setEnabled(command->isEnabled());
        item->setVisible(command->isVisible());
        item->setToolTip(command->toolTip());
    };
    follow();
    connect(command, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, command, [command] { command->trigger(); });
    return item;
}

void TFrm_Main::buildMenus()
{
    auto act = [this](const char *n) { return m_commands->action(QString::fromLatin1(n)); };
    // A null name adds a separator. Names with a menu item of their own get the mirroring action;
    // all others get the command action itself.
    auto add = [&](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (!n)
                menu->addSeparator();
            else if (const char *item = menuItemOf(n))
                menu->addAction(boundMenuItem(QString::fromLatin1(item), act(n)));
            else
                menu->addAction(act(n));
        }
    };
    // Turns a command's action into a submenu header. The menu takes the action's text and the
    // command's name followed by Menu.
    auto submenu = [&](QMenu *parent, const char *name) {
        QAction *a = act(name);
        auto *menu = new QMenu(a->text(), this);
        menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        a->setMenu(menu);
        parent->addAction(a);
        return menu;
    };
    QMenu *sys = menuBar()->addMenu(QStringLiteral("系统设置"));
    add(sys, {CommandName::Sys_User, CommandName::N31, CommandName::Sys_Relogin, nullptr,
              CommandName::N28, CommandName::N27, CommandName::N_MailSetup, CommandName::N25,
              CommandName::M_ClearHistory});
    QMenu *import = submenu(sys, CommandName::sys_Import);
    add(import, {CommandName::sss1, CommandName::Excel2});
    // Excel2 stays in the menu but hidden, and so does N47 below.
    act(CommandName::Excel2)->setVisible(false);
    add(sys, {CommandName::M_Backup});
    QMenu *design = submenu(sys, CommandName::M_designreport);
    add(design, {CommandName::N11, CommandName::N26, CommandName::N53, CommandName::MenuItem1,
                 CommandName::N55, CommandName::N6});
    add(sys, {nullptr, CommandName::N2});

    QMenu *data = menuBar()->addMenu(QStringLiteral("数据操作"));
    QMenu *cust = submenu(data, CommandName::MenuItem2);
    add(cust,
        {CommandName::Cust_Category, CommandName::MenuItem3, CommandName::N22, CommandName::N36});
    QMenu *countries = submenu(data, CommandName::N38);
    add(countries, {CommandName::M_Goods, CommandName::AddGoods, CommandName::EditGoods,
                    CommandName::DelGoods});
    add(data, {CommandName::Sys_Other, CommandName::Sys_Company, nullptr, CommandName::N_Awoke});

    QMenu *print = menuBar()->addMenu(QStringLiteral("报表打印"));
    add(print, {CommandName::N21, CommandName::N47});
    act(CommandName::N47)->setVisible(false);

    QMenu *stats = menuBar()->addMenu(QStringLiteral("统计分析"));
    add(stats, {CommandName::N33, CommandName::N43, CommandName::m_bj, CommandName::M_jy});

    m_windowMenu = menuBar()->addMenu(QStringLiteral("窗口"));
    m_windowMenu->setObjectName(QStringLiteral("WindowMenu"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFrm_Main::fillWindowMenu);

    // The menu captions stay as they are quoted, without "(&X)", and Alt+letters belong to
    // the screens' buttons; so F10 opens the menu bar from the keyboard, as on other desktops.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    connect(menuKey, &QShortcut::activated, this, [this] {
        menuBar()->setFocus(Qt::ShortcutFocusReason);
        menuBar()->setActiveAction(menuBar()->actions().value(0));
    });
}

// Cascade, tile, and the open windows with the active one ticked; rebuilt each time it opens.
void TFrm_Main::fillWindowMenu()
{
    m_windowMenu->clear();
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    QAction *cascade =
        m_windowMenu->addAction(QStringLiteral("层叠"), m_mdi, &QMdiArea::cascadeSubWindows);
    QAction *tile =
        m_windowMenu->addAction(QStringLiteral("平铺"), m_mdi, &QMdiArea::tileSubWindows);
    QAction *closeAll =
        m_windowMenu->addAction(QStringLiteral("全部关闭"), this, &TFrm_Main::closeChildren);
    // With no child windows, the three commands are greyed and the window list is left out.
    for (QAction *a : {cascade, tile, closeAll})
        a->setEnabled(!subs.isEmpty());
    if (subs.isEmpty())
        return;
    m_windowMenu->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        // Items are numbered from 1 with a mnemonic, so a second window titled 客户 shows as &2 客户.
        // The child widget's title is preferred over the subwindow's.
        QAction *a = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(
            sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->currentSubWindow());
        // Guarded pointer: if the window is closed after the menu was built, the item does
        // nothing.
        QPointer<QMdiSubWindow> target = sub;
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
    }
}

QMenu *TFrm_Main::windowMenu() const
{
    return m_windowMenu;
}

void TFrm_Main::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("工具栏"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setMovable(false);
    auto *nav = new QToolButton(m_toolBar);
    nav->setObjectName(QStringLiteral("TB_Nav"));
    nav->setDefaultAction(m_commands->action(CommandName::TB_Nav));
    auto *navMenu = new QMenu(nav);
    for (const char *n : {CommandName::AddCust, CommandName::EditCust, CommandName::DelCust})
        navMenu->addAction(m_commands->action(QString::fromLatin1(n)));
    nav->setMenu(navMenu);
    nav->setPopupMode(QToolButton::MenuButtonPopup);
    nav->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    nav->setMinimumSize(95, 30);
    m_toolBar->addWidget(nav);
    m_toolBar->setIconSize(QSize(24, 24));
    nav->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    struct Button
    {
        const char *objectName;
        const char *command;
        QStyle::StandardPixmap icon;
    };
    // ToolButton5 is both the button's object name and its command.
    const Button buttons[] = {
        {"ToolButton6", CommandName::M_Goods, QStyle::SP_DriveNetIcon},
        {"ToolButton1", CommandName::M_yg, QStyle::SP_FileDialogContentsView},
        {"ToolButton7", CommandName::M_yh, QStyle::SP_DriveHDIcon},
        {CommandName::ToolButton5, CommandName::ToolButton5, QStyle::SP_BrowserReload}};
    for (const Button &entry : buttons) {
        QAction *a = m_commands->action(QString::fromLatin1(entry.command));
        // The icon is set on the action, so any menu showing that action gets it too.
        a->setIcon(style()->standardIcon(entry.icon));
        auto *b = new QToolButton(m_toolBar);
        b->setObjectName(QString::fromLatin1(entry.objectName));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumSize(95, 30);
        m_toolBar->addWidget(b);
    }
}

void TFrm_Main::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 0 shows the operator and panel 2 the program path, with panel 2 taking the remaining
    // width through stretch 1. Panel 1 is not filled here.
    const int widths[] = {150, 250, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panel, i == 2 ? 1 : 0);
        m_panels << panel;
    }
}

QLabel *TFrm_Main::statusPanel(int i) const
{
    // An out-of-range index gives null.
    return m_panels.value(i);
}

void TFrm_Main::onOperatorChanged()
{
    m_panels[0]->setText(QStringLiteral(" 当前操作员: ") + m_data.op().name());
    // Starts the timer at the first login; calling start again on a running timer restarts it.
    m_timer->start();
    ApplyRights();
}

void TFrm_Main::ApplyRights()
{
    m_commands->applyRights(m_data.op());
}

void TFrm_Main::registerChild(const QString &kind, ChildFactory factory)
{
    m_factories.insert(kind, std::move(factory));
}

QWidget *TFrm_Main::childWindow(const QString &kind) const
{
    QMdiSubWindow *sub = m_children.value(kind);
    return sub ? sub->widget() : nullptr;
}

QWidget *TFrm_Main::ShowChildWindow(const QString &kind)
{
    // An open window of this kind is restored, brought to the front and focused instead of a
    // second one being created.
    if (QMdiSubWindow *sub = m_children.value(kind)) {
        if (sub->isMinimized())
            sub->showNormal();
        sub->show();
        sub->raise();
        m_mdi->setActiveSubWindow(sub);
        sub->widget()->setFocus();
        return sub->widget();
    }
    const auto factory = m_factories.value(kind);
    if (!factory) {
        Prompt::notYet(this);
        return nullptr;
    }
    // A factory may return null, and then no subwindow is made.
    QWidget *w = factory(this);
    if (!w)
        return nullptr;
    // Both the widget and its subwindow are deleted on close, so closing a child frees it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_children.insert(kind, sub);
    sub->showMaximized();
    return w;
}

void TFrm_Main::closeChildren()
{
    QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        QPointer<QMdiSubWindow> sub = *it;
        sub->close();
    }
    // Deletes the closed windows now, before the caller goes on, for example before relogin shows
    // the login dialog or the frame accepts its close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TFrm_Main::ensureFolder(const QString &path)
{
    // mkpath also returns true when the folder already exists.
    if (QDir().mkpath(path))
        return;
    // A missing folder is reported; the rest of the start goes on.
    Prompt::error(this, QStringLiteral("错误"), QStringLiteral("无法创建文件夹：") + path);
}

void TFrm_Main::prepareOnShow()
{
    ensureFolder(AppHome::exportDir());
    ensureFolder(AppHome::backupDir());
    QSqlQuery q = m_data.db().query(QStringLiteral("SELECT SoftName, Version, F_custCode FROM "
                                                   "T_SoftInfo"));
    // Only the first row counts: F_custCode equal to 1 turns automatic numbering on, and any other
    // value turns it off. If the query fails, the title and numbering stay as they were.
    if (q.isActive() && q.next()) {
        setWindowTitle(q.value(0).toString().trimmed() + q.value(1).toString().trimmed());
        m_autoNumbering = q.value(2).toInt() == 1;
    }
    m_panels[2]->setText(QCoreApplication::applicationFilePath());
    // The workspace opens only if a customers factory was registered before the first show.
    if (m_factories.contains(QStringLiteral("customers")))
        ShowChildWindow(QStringLiteral("customers"));
}

void TFrm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // prepareOnShow runs only on the first show, so showing the frame again after it was hidden
    // skips it.
    if (m_shown)
        return;
    m_shown = true;
    prepareOnShow();
}

void TFrm_Main::relogin()
{
    // The previous operator's windows are closed and deleted before the login dialog appears.
    closeChildren();
    TFrm_Login login(m_data, this);
    login.exec();
    // Only the cancel button ends the program. Any other end of the dialog, accepted or not,
    // reopens the workspace.
    if (login.exitRequested()) {
        QCoreApplication::exit(0);
        return;
    }
    // The frame is not left empty: the workspace opens again for whoever is logged in now.
    if (m_factories.contains(QStringLiteral("customers")))
        ShowChildWindow(QStringLiteral("customers"));
}

void TFrm_Main::closeEvent(QCloseEvent *event)
{
    // Children are closed and deleted before the frame accepts its own close.
    closeChildren();
    event->accept();
}
