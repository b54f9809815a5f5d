/*
 * Applies and stores grid layouts kept in T_FieldShow, and sorts a record set by the grid's title
 * markers. BuildGridColumns() reads the key's shown rows, leaving out cost columns for operators
 * without right "0813", and sets the columns' order, visibility, widths, captions, sums and
 * buttons. SaveGridLayout() writes the shown columns' positions and widths back in one
 * transaction. Sorting turns the markers into GridSort::sortText() and parses that back with
 * keysFromText() into the set's sort keys.
 */
#include "gridsettings.h"

#include "datagrid.h"
#include "model/currentoperator.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/recordsetmodel.h"
#include "seams.h"

#include <QHeaderView>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The cost columns (DotSize 1 and 3) need right "0813" of the operator at the screen, whatever
// the shared Show flags say.
bool seesCostColumns(Database &db)
{
    const QString name = db.operatorName();
    // Without an operator name the columns are shown. Otherwise the Authority of the earliest
    // matching row by UserAuthorityID decides, and nonzero means yes.
    if (name.isEmpty())
        return true;
    return db.value(QStringLiteral("SELECT Authority FROM T_UserAuthority WHERE ") +
                        db.equalsNoCase(QStringLiteral("UserName")) +
                        QStringLiteral(" AND Code = '0813' ORDER BY UserAuthorityID"),
                    {name})
               .toInt() != 0;
}

} // namespace

void BuildGridColumns(DataGrid *grid, RecordSet *set, const QString &key)
{
    if (!grid || !set)
        return;
    // The set is rebound only when the grid shows another one.
    if (grid->recordSet() != set)
        grid->setRecordSet(set);
    grid->setGridKey(key);
    Database &db = set->database();
    // ID breaks ties in ShowID. Cost columns are filtered out in SQL, before any row is read.
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT Field, Name, Width, SumField, ShowButton FROM T_FieldShow "
                               "WHERE Show = 1 AND %1%2 ORDER BY ShowID, ID")
                    .arg(db.equalsNoCase(QStringLiteral("TableName")),
                         seesCostColumns(db) ? QString()
                                             : QStringLiteral(" AND (DotSize IS NULL OR DotSize "
                                                              "NOT IN (1, 3))")),
                {key});

    QList<int> order;
    QSet<int> sums, buttons;
    QStringList missing;
    QHash<int, int> widths;
    for (const QVariantList &r : rows) {
        // The field is trimmed before lookup. A name the set lacks is collected and reported once,
        // after the layout is applied.
        const QString field = r.value(0).toString().trimmed();
        const int f = set->fieldIndex(field);
        if (f < 0) {
            missing << field;
            continue;
        }
        if (order.contains(f))
            continue; // one column per field, the first row wins
        order << f;
        set->setCaption(set->fieldName(f), r.value(1).toString());
        // A stored width past any screen (or past int) would overflow the header's sums.
        widths.insert(f, int(std::clamp(r.value(2).toLongLong(), 0LL, 4000LL)));
        if (r.value(3).toInt() == 1)
            sums.insert(f);
        if (r.value(4).toInt() == 1)
            buttons.insert(f);
    }

    QHeaderView *header = grid->horizontalHeader();
    const int count = set->fieldCount();
    // Shown columns first in their order, the hidden ones after in field order.
    QList<int> placed = order;
    for (int f = 0; f < count; ++f)
        if (!placed.contains(f))
            placed << f;
    // Positions before pos already hold their sections, so the wanted one is found at or after
    // pos, and moving it leaves them in place. Example: order 2, 0 over three fields gives placed
    // 2, 0, 1; section 2 moves from 2 to 0, then 0 and 1 are already in place.
    for (int pos = 0; pos < placed.size(); ++pos) {
        const int from = header->visualIndex(placed[pos]);
        if (from != pos && from >= 0)
            header->moveSection(from, pos);
    }
    for (int f = 0; f < count; ++f) {
        const bool shown = order.contains(f);
        grid->setColumnHidden(f, !shown);
        if (shown && widths.value(f) > 0)
            grid->setColumnWidth(f, widths.value(f));
    }
    // Tells views the captions changed; skipped for a set without fields, where the range would be
    // empty.
    if (count > 0)
        emit set->model()->headerDataChanged(Qt::Horizontal, 0, count - 1);
    // Sums and buttons are replaced as a whole, so columns missing from the rows lose them.
    grid->setSumColumns(sums);
    grid->setButtonColumns(buttons);

    if (!missing.isEmpty())
        Prompt::warn(grid, QStringLiteral("警告"),
                     QStringLiteral("表格设置“%1”中的字段 %2 在数据中不存在，已跳过。")
                         .arg(key, missing.join(QStringLiteral("、"))));
}

bool SaveGridLayout(DataGrid *grid, const QString &key, bool confirm)
{
    // No grid or no set gives false without a message.
    if (!grid || !grid->recordSet())
        return false;
    RecordSet *set = grid->recordSet();
    Database &db = set->database();
    const QString sql =
        QStringLiteral("UPDATE T_FieldShow SET ShowID = ?, Width = ? WHERE %1 AND %2")
            .arg(db.equalsNoCase(QStringLiteral("TableName")),
                 db.equalsNoCase(QStringLiteral("Field")));
    // Only shown columns are written; hidden columns keep their stored ShowID and Width.
    const QList<int> columns = grid->shownColumns();
    // One layout: every column's place or none of them.
    Transaction tx(db);
    bool ok = tx.ok();
    // The loop stops at the first failed update, and the transaction is then not committed.
    for (int i = 0; ok && i < columns.size(); ++i) {
        const int c = columns[i];
        ok = db.exec(sql, {i, grid->columnWidth(c), key, set->fieldName(c)});
    }
    if (!ok || !tx.commit()) {
        Prompt::error(grid, QStringLiteral("错误"),
                      QStringLiteral("保存列属性失败：%1").arg(db.lastError()));
        return false;
    }
    if (confirm)
        Prompt::info(grid, QStringLiteral("提示"), QStringLiteral("列属性已成功保存!"));
    return true;
}

bool SortByTitleMarkers(DataGrid *grid, RecordSet *set)
{
    // A closed set is not sorted, and no message is shown.
    if (!grid || !set || !set->isOpen())
        return false;
    QList<GridSort::Marked> marked;
    for (const SortMarker &m : grid->sortMarkers())
        marked << GridSort::Marked{set->fieldName(m.column), m.up};
    // Example: markers Name up and Code down give "  Name DESC , Code", parsed back into Name
    // descending, then Code ascending.
    const QList<SortKey> keys = GridSort::keysFromText(GridSort::sortText(marked));
    if (set->sort(keys))
        return true;
    Prompt::error(grid, QStringLiteral("错误"),
                  QStringLiteral("排序失败：%1").arg(set->lastError()));
    return false;
}

namespace GridSort {

QString sortText(const QList<Marked> &markers)
{
    QString text;
    for (const Marked &m : markers)
        text += m.up ? m.field + QStringLiteral(" DESC , ") : m.field + QStringLiteral(", ");
    if (text.isEmpty())
        return text;
    // After a plain field this drops the trailing ", "; after an up field it leaves "DESC " with a
    // trailing blank, which keysFromText() ignores.
    text.chop(2);
    return QStringLiteral("  ") + text;
}

QList<SortKey> keysFromText(const QString &text)
{
    QList<SortKey> keys;
    // Parts that are empty after splitting are skipped. A second word other than DESC, in any
    // case, means ascending, and further words are ignored.
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        SortKey k;
        k.field = words.first();
        k.descending = words.size() > 1 && words.at(1).compare(u"DESC", Qt::CaseInsensitive) == 0;
        keys << k;
    }
    return keys;
}

} // namespace GridSort
