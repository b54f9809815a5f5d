#pragma once

#include "rightsstore.h"

#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

namespace Rights {

// The item data role that holds a node's code.
inline constexpr int kCodeRole = Qt::UserRole;

// Every node of the tree in tree order with its code and tick state.
QList<RightState> states(const QTreeWidget *tree);
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &code);

} // namespace Rights

// Fills a tick-box tree from the owner's rights rows in code order: a group code makes a
// top-level node, a function code a child of the latest group; each node's tick state is its
// row's tag. Groups tick and clear their functions and show "partly" when some are ticked.
// False (tree left empty) when the rows cannot be read.
bool BuildRightsTree(QTreeWidget *tree, Database &db, const RightsOwner &owner,
                     QString *error = nullptr);
