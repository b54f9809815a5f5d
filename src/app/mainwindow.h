#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class Commands;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QTimer;
class QToolBar;
class TFrm_Data;

// The frame: menus, tool bar, status bar, the child windows and the commands' handlers.
class TFrm_Main : public QMainWindow
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using ChildFactory = std::function<QWidget *(TFrm_Main *)>;

    TFrm_Main(TFrm_Data &data, QWidget *parent = nullptr);
    ~TFrm_Main() override;

    TFrm_Data &data() { return m_data; }
    Commands &commands() { return *m_commands; }

    // What a command does; commands without one say that the function is still to come. A name
    // that is no registered command is refused (false, with a warning), so a misspelt name
    // cannot leave a command without its work unnoticed.
    bool setHandler(const QString &command, Handler handler);
    QStringList handlerNames() const { return m_handlers.keys(); }
    void runHandler(const QString &command);

    // Child window kinds: one window of a kind at a time.
    void registerChild(const QString &kind, ChildFactory factory);
    QWidget *ShowChildWindow(const QString &kind);
    QWidget *childWindow(const QString &kind) const;
    void closeChildren();

    QLabel *statusPanel(int i) const;
    // "窗口": cascade, tile, close all and the list of open windows.
    QMenu *windowMenu() const;
    QTimer *reminderTimer() const { return m_timer; }
    bool autoNumbering() const { return m_autoNumbering; }
    void setAutoNumbering(bool on) { m_autoNumbering = on; }

    // Start-up steps of the window's first show: folders, title, workspace.
    void prepareOnShow();
    void relogin();
    void ApplyRights();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    QAction *boundMenuItem(const QString &name, QAction *command);
    void buildToolBar();
    void buildStatusBar();
    void fillWindowMenu();
    void bind(const QString &name);
    void onOperatorChanged();
    void ensureFolder(const QString &path);

    TFrm_Data &m_data;
    Commands *m_commands;
    QMdiArea *m_mdi;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QLabel *> m_panels;
    QTimer *m_timer;
    QHash<QString, Handler> m_handlers;
    QHash<QString, ChildFactory> m_factories;
    // Closed windows delete themselves; the guarded pointers then read as null.
    QHash<QString, QPointer<QMdiSubWindow>> m_children;
    bool m_autoNumbering = false;
    bool m_shown = false;
};
