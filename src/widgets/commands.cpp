/*
 * Registers named actions, each with an optional shortcut and a rights position, and keeps their
 * registration order for names(). applyRights enables or disables only the actions with a positive
 * position, from the operator's right at that position. Actions at position 0 are never touched.
 */
#include "commands.h"

#include "model/currentoperator.h"

#include <QAction>
#include <QKeySequence>

Commands::Commands(QObject *parent) : QObject(parent) {}

Commands::~Commands() = default;

QAction *Commands::add(const QString &name, const QString &caption, const QString &shortcut,
                       int right)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    m_actions.insert(name, a);
    m_rights.insert(name, right);
    m_order << name;
    return a;
}

QAction *Commands::action(const QString &name) const
{
    return m_actions.value(name);
}

void Commands::applyRights(const CurrentOperator &op)
{
    // Each name in m_rights was inserted together with its action in add, so the lookup finds an
    // action.
    for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
        if (it.value() > 0)
            m_actions.value(it.key())->setEnabled(op.right(it.value()));
}
