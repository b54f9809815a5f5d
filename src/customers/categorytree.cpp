#include "categorytree.h"

#include "codelevel.h"
#include "model/datamodule.h"

#include <QHash>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {
constexpr int kRightAllCategories = 12;
}

bool isCategoryTable(const QString &table)
{
    return table.compare(u"Dict_Cust_Category", Qt::CaseInsensitive) == 0 ||
           table.compare(u"Goods_Category", Qt::CaseInsensitive) == 0;
}

QString categoryNodeText(const QString &code, const QString &name)
{
    return code + u'-' + name;
}

QString categoryCode(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kCategoryCodeRole).toString() : QString();
}

QString categoryName(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kCategoryNameRole).toString() : QString();
}

QTreeWidgetItem *findCategoryNode(QTreeWidget *tree, const QString &code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->parent() && categoryCode(*it) == code)
            return *it;
    return nullptr;
}

bool LoadCategoryTree(TFrm_Data &data, QTreeWidget *tree, const QString &table,
                      const QString &rootCaption)
{
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {rootCaption});
    root->setData(0, kCategoryCodeRole, QString());
    root->setData(0, kCategoryNameRole, rootCaption);
    if (!isCategoryTable(table))
        return false;

    QString sql = QStringLiteral("SELECT Code, Name FROM %1").arg(table);
    QVariantList params;
    if (!data.op().right(kRightAllCategories)) {
        sql += QStringLiteral(" WHERE username = ?");
        params << data.op().name();
    }
    sql += QStringLiteral(" ORDER BY Code");
    QSqlQuery q = data.db().query(sql, params);
    if (!q.isActive())
        return false;

    // Codes are trimmed only here, so a stored "01 " still sorts before "0101"; order the
    // trimmed codes again before hanging nodes by their parent's code.
    QList<QPair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    QHash<QString, QTreeWidgetItem *> byCode;
    for (const auto &[code, name] : rows) {
        if (categoryLevel(code) <= 0)
            continue;
        // The parent is looked up by its code, so a node never lands under a stranger; a
        // parent that is filtered out or missing leaves the node at the root.
        QTreeWidgetItem *parent = byCode.value(categoryParentCode(code), root);
        auto *item = new QTreeWidgetItem(parent, {categoryNodeText(code, name)});
        item->setData(0, kCategoryCodeRole, code);
        item->setData(0, kCategoryNameRole, name);
        if (!byCode.contains(code))
            byCode.insert(code, item);
    }
    root->setExpanded(true);
    return true;
}
