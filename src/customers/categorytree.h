#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TFrm_Data;

// Item data of the tree's nodes: the trimmed code and name of the category (the root has an
// empty code and the root caption as name).
inline constexpr int kCategoryCodeRole = 0x0100 + 1; // Qt::UserRole + 1
inline constexpr int kCategoryNameRole = 0x0100 + 2;

// True for the tables that hold category trees; their names go into statements.
bool isCategoryTable(const QString &table);

// Fills `tree` from a category table under a root node captioned `rootCaption`: a node per
// category, "code-name", under the node of its parent code. Operators without right 12 see
// only their own rows. Rows with a code of no level are left out; a row whose parent is not
// in the result hangs under the root. Returns false when the table cannot be read.
bool LoadCategoryTree(TFrm_Data &data, QTreeWidget *tree, const QString &table,
                      const QString &rootCaption);

QString categoryCode(const QTreeWidgetItem *item);
QString categoryName(const QTreeWidgetItem *item);
// The node text for a category.
QString categoryNodeText(const QString &code, const QString &name);
// The node of a code in the tree, or null.
QTreeWidgetItem *findCategoryNode(QTreeWidget *tree, const QString &code);
