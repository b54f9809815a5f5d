#include "rightstree.h"

#include <QTreeWidget>

namespace {

void collect(const QTreeWidgetItem *item, QList<RightState> &out)
{
    out << RightState{item->data(0, Rights::kCodeRole).toString(),
                      Rights::tag(item->checkState(0))};
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), out);
}

} // namespace

namespace Rights {

QList<RightState> states(const QTreeWidget *tree)
{
    QList<RightState> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collect(tree->topLevelItem(i), out);
    return out;
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, kCodeRole).toString() == code)
            return *it;
    return nullptr;
}

} // namespace Rights

bool BuildRightsTree(QTreeWidget *tree, Database &db, const RightsOwner &owner, QString *error)
{
    tree->clear();
    QList<Rights::RightRow> rows;
    if (!Rights::readRows(db, owner, &rows, error))
        return false;
    QTreeWidgetItem *group = nullptr;
    for (const Rights::RightRow &row : rows) {
        QTreeWidgetItem *node = nullptr;
        switch (Rights::depth(row.code)) {
        case 1:
            node = group = new QTreeWidgetItem(tree);
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            break;
        case 2:
            // A function whose group row is missing has no place in the tree.
            if (!group)
                continue;
            node = new QTreeWidgetItem(group);
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            break;
        default:
            continue;
        }
        node->setText(0, row.caption);
        node->setData(0, Rights::kCodeRole, row.code);
        // Rows come group first, so a group's own tag shows only while it has no functions;
        // after that its state follows them.
        node->setCheckState(0, Rights::checkState(row.tag));
    }
    return true;
}
