#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QAction;
class CurrentOperator;

// The program's named commands (AddCust, EditBill, …) and the menu items that rights govern.
// Menus, the tool bar and every screen's buttons use these actions, so one switch enables a
// command everywhere. The main window owns the registry and hands it to the screens.
class Commands : public QObject
{
    Q_OBJECT
public:
    explicit Commands(QObject *parent = nullptr);
    ~Commands() override;

    // Registers an action; `right` is the rights position that enables it (0: always on).
    QAction *add(const QString &name, const QString &caption, const QString &shortcut = {},
                 int right = 0);
    QAction *action(const QString &name) const;
    int right(const QString &name) const { return m_rights.value(name); }
    QStringList names() const { return m_order; }

    // Enables every registered entry from the operator's rights.
    void applyRights(const CurrentOperator &op);

private:
    QHash<QString, QAction *> m_actions;
    QHash<QString, int> m_rights;
    QStringList m_order;
};
