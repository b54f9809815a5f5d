#pragma once

#include "sheetdata.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// Customers from a spreadsheet through the column mapping kept in T_Import.
namespace CustomerImport {

inline constexpr int kMaxMappings = 50;
inline const QString kTarget = QStringLiteral("custom");

// One active mapping row: the sheet column (by its header) that feeds a table column.
struct Mapping
{
    QString header; // F_Field
    QString column; // S_Field
};

struct Failure
{
    int dataRow; // index into SheetData::rows, or the count of rows before it when streamed
    QString reason;
    int sheetRow = 0;  // 1 = the header row
    QStringList cells; // the row as read, for the failed-rows file of a streamed sheet
};

struct Outcome
{
    int succeeded = 0;
    int failed = 0;
    QStringList failures; // "第 n 行: reason", n the sheet row
    QList<Failure> failedRows;
    int codeColumn = -1; // the sheet columns of the code and the name
    int nameColumn = -1;
    int blankRows = 0;
    bool trial = false;
    bool cancelled = false;
    int notDone = 0; // rows left when cancelled
    QString error;   // why nothing ran
    // Why reading the sheet stopped part way (a streamed sheet): the rows before it are done.
    QString readError;
};

struct Options
{
    // "试导入": every row checked and inserted, then rolled back: nothing is kept.
    bool trial = false;
    // Hears the number of data rows done; false stops after that row.
    std::function<bool(int)> progress;
};

// The longest header a mapping keeps, in characters (T_Import.F_Field).
inline constexpr int kHeaderWidth = 50;
// A header as the mapping keeps it: trimmed, at most kHeaderWidth characters.
QString headerKey(const QString &header);

// The header each mapping row (S_Field, FieldName in ImportID order) gets: a header equal to
// the column's caption in the grid settings of `target`, to the row's display name or to the
// column name, each header used once; the rows left get the header of their position unless
// another row took it by name (then an empty text). Rows beyond the headers get a null text:
// they keep what they had.
QStringList prefilledHeaders(Database &db, const QString &target, const QStringList &headers,
                             const QList<QPair<QString, QString>> &rows);
// Writes prefilledHeaders into F_Field of the mapping rows of `target`. False, with the
// reason in *error, on a failed write.
bool prefill(Database &db, const QString &target, const QStringList &headers, QString *error);

// The mapping rows of `target` whose F_Field is not blank, in ImportID order.
QList<Mapping> activeMappings(Database &db, const QString &target);

// Why the mappings cannot import, or nothing when they can: more than 50, columns the
// customer table does not have (or that are its own key), a column fed twice, no code or
// no company.
std::optional<QString> checkMappings(const QList<Mapping> &mappings);
// The mapped headers that the sheet does not have (compared without regard to case).
QStringList missingHeaders(const QList<Mapping> &mappings, const QStringList &headers);
// The mappings whose header the sheet has.
QList<Mapping> presentMappings(const QList<Mapping> &mappings, const QStringList &headers);

// Inserts one customer per data row, each in its own transaction, so a refused row fails alone.
// Columns the sheet does not feed get what the customer editor gives a new customer: F_User
// the operator, AddDate now, pinyin the initials of the company. `progress` hears the number
// of each data row done (1 for sheet row 2). The mappings must have passed checkMappings.
Outcome importRows(Database &db, const SheetData &sheet, const QList<Mapping> &mappings,
                   const QString &operatorName, const std::function<void(int)> &progress = {});
// The same with a trial run and a way to stop. The existing codes are read once and the
// insert is prepared once, so the rows cost their own inserts.
Outcome run(Database &db, const SheetData &sheet, const QList<Mapping> &mappings,
            const QString &operatorName, const Options &options);

// Data rows handed to `each` in order, with their sheet row (1 = the header row), until it
// returns false. False, with the reason in *error, when reading fails part way.
using RowFeed = std::function<bool(
    const std::function<bool(int sheetRow, const QStringList &cells)> &each, QString *error)>;
// The same over rows that stream in, so a sheet of any size is never held: `total` is the
// number of rows when known beforehand (for the rows not done after a cancel), else -1.
Outcome run(Database &db, const QStringList &headers, const RowFeed &rows, int total,
            const QList<Mapping> &mappings, const QString &operatorName, const Options &options);

// "导入数据完成,导入成功 n 条,导入失败 m 条", with the blank rows, a trial or a cancel said.
QString doneMessage(const Outcome &outcome);

} // namespace CustomerImport
