#pragma once

#include <QString>
#include <QVariantList>

class CurrentOperator;
class Database;
class TFrm_Data;

// What the shared customer list shows: a condition on Custom with its bound values. The
// loaders below keep operators without the wider rights to their own customers.
struct CustomerFilter
{
    QString where;
    QVariantList params;
    QString orderBy = QStringLiteral("CustCode");

    // Adds "F_User = name" unless the operator holds `right`.
    CustomerFilter scopedTo(Database &db, const CurrentOperator &op, int right) const;
};

namespace CustomerList {

inline constexpr int kSeeAllRight = 41;     // workspace, category filter, quick search
inline constexpr int kToolBarAllRight = 45; // tool-bar reload and the search dialog

CustomerFilter all();
// The category and every sub-category under it (codes that begin with it).
CustomerFilter inCategory(Database &db, const QString &code);
// The quick search: the column behind a caption of the customer grid contains `key`, taken
// literally. Searching the company also searches its pinyin initials.
CustomerFilter quickSearch(Database &db, const QString &column, const QString &key);
// The Custom column behind a caption of the customer grid's settings; empty when none.
QString columnForCaption(Database &db, const QString &caption);
// Every caption the quick search offers, in settings order.
QStringList searchCaptions(Database &db);

// Opens the shared customer list on a filter; false with the reason in Qry_Cust's lastError().
bool load(TFrm_Data &data, const CustomerFilter &filter);
QString countText(int rows);

} // namespace CustomerList
