/*
 * Fills the tables a new database has just created. seed first loads each created table's
 * tab-separated resource through readTsv and inserts its rows. Then, for the tables among those
 * created, it adds the two roles, their per-function rights built from the T_System seed file, the
 * operator Admin and his rights. Every insert goes through insertRows, which stops at the first
 * failing row. Rights positions are 1-based indexes into the T_System seed rows after the header,
 * so the order of that file fixes what each position means.
 */
#include "seedloader.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// Rights positions an ordinary user starts with: adding and editing his own work, the
// statistics and the printouts; no deleting, settings or other operators' data.
const QSet<int> kPlainPositions = {2,  3,  5,  6,  9,  10, 13, 14, 17, 18,
                                   21, 22, 25, 26, 27, 28, 30, 31, 32};

// Matches the table name case-insensitively against each resource name without its extension, so
// T_Part finds t_part.tsv. The first match in the listing wins, and no match gives an empty path.
QString seedFile(const QString &table)
{
    const QStringList files = QDir(QStringLiteral(":/seed")).entryList({QStringLiteral("*.tsv")});
    for (const QString &f : files)
        if (QFileInfo(f).completeBaseName().compare(table, Qt::CaseInsensitive) == 0)
            return QStringLiteral(":/seed/") + f;
    return {};
}

bool insertRows(Database &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows, QString *error)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(u','), marks.join(u','));
    // Rows go in one at a time and the first failure stops the rest, leaving the rows before it
    // inserted. An empty row list inserts nothing and succeeds.
    for (const QVariantList &row : rows) {
        if (!db.exec(sql, row)) {
            *error = QStringLiteral("写入 %1 的初始数据失败：%2").arg(table, db.lastError());
            return false;
        }
    }
    return true;
}

QVariant cell(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool seedFromFile(Database &db, const QString &table, QString *error)
{
    const QList<QStringList> lines = SeedLoader::readTsv(table);
    if (lines.isEmpty())
        return true;
    const QStringList columns = lines.first();
    QList<QVariantList> rows;
    for (int i = 1; i < lines.size(); ++i) {
        QVariantList row;
        // A line shorter than the header gets NULL for its missing columns, because value() gives
        // an empty string past the end and cell turns that into NULL. Fields beyond the header are
        // dropped.
        for (int c = 0; c < columns.size(); ++c)
            row << cell(lines[i].value(c));
        rows << row;
    }
    return insertRows(db, table, columns, rows, error);
}

// Group rows tick fully, partly or not at all, following their functions.
int groupTag(const QList<QStringList> &system, int groupRow, const QSet<int> &granted)
{
    int on = 0, all = 0;
    const QString group = system[groupRow][0];
    for (int i = groupRow + 1;
         i < system.size() && system[i][0].startsWith(group) && system[i][0].size() > group.size();
         ++i) {
        ++all;
        on += granted.contains(i + 1) ? 1 : 0; // positions count from 1
    }
    // 1 means none, 2 all, 3 some. With 0101 and 0102 under group 01 and only the position of 0102
    // granted, on is 1 and all is 2, giving 3. A group with no functions after it gives 1.
    return on == 0 ? 1 : (on == all ? 2 : 3);
}

QList<QVariantList> roleRights(const QString &role, const QSet<int> &positions)
{
    QList<QStringList> system = SeedLoader::readTsv(QStringLiteral("T_System"));
    // Dropping the header line makes row i hold position i + 1.
    system.removeFirst();
    QList<QVariantList> rows;
    for (int i = 0; i < system.size(); ++i) {
        const QString code = system[i][0];
        // A two-character code marks a group row; longer codes are functions.
        const bool group = code.size() == 2;
        const int tag =
            group ? groupTag(system, i, positions) : (positions.contains(i + 1) ? 2 : 1);
        // A group is granted when any of its functions is, as the rights tree saves it.
        const bool granted = group ? tag != 1 : positions.contains(i + 1);
        rows << QVariantList{role, code, system[i][1], granted ? 1 : 0, tag};
    }
    return rows;
}

} // namespace

namespace SeedLoader {

QList<QStringList> readTsv(const QString &table)
{
    QList<QStringList> out;
    const QString path = seedFile(table);
    if (path.isEmpty())
        return out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QString all = QString::fromUtf8(f.readAll());
    for (const QString &line : all.split(u'\n')) {
        // Both LF and CRLF line ends are read and blank lines are skipped. Fields are split on
        // tabs with no quoting, so a field cannot hold a tab or a newline.
        const QString l = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (!l.isEmpty())
            out << l.split(u'\t');
    }
    return out;
}

bool seed(Database &db, const QStringList &created, QString *error)
{
    auto isNew = [&](const char *t) {
        return created.contains(QString::fromLatin1(t), Qt::CaseInsensitive);
    };
    // File rows go in before the built-in rows below, so a seed file for T_Part or admin adds to
    // them rather than replacing them.
    for (const QString &table : created) {
        if (!seedFromFile(db, table, error))
            return false;
    }
    QSet<int> everything;
    for (int i = 1; i <= 100; ++i)
        everything.insert(i);
    const QString super = QString::fromUtf16(kSuperRole);
    const QString plain = QString::fromUtf16(kPlainRole);
    // Each built-in block runs only when its table was just created, so an existing database does
    // not get the roles, rights or Admin a second time.
    if (isNew("T_Part")) {
        const QList<QVariantList> roles = {{super, QStringLiteral("拥有全部权限")},
                                           {plain, QStringLiteral("日常业务操作")}};
        if (!insertRows(db, QStringLiteral("T_Part"),
                        {QStringLiteral("PartName"), QStringLiteral("Remark")}, roles, error))
            return false;
    }
    const QStringList rightCols = {QStringLiteral("PartName"), QStringLiteral("Code"),
                                   QStringLiteral("FunctionName"), QStringLiteral("Authority"),
                                   QStringLiteral("tag")};
    if (isNew("T_PartAuthority")) {
        if (!insertRows(db, QStringLiteral("T_PartAuthority"), rightCols,
                        roleRights(super, everything), error) ||
            !insertRows(db, QStringLiteral("T_PartAuthority"), rightCols,
                        roleRights(plain, kPlainPositions), error))
            return false;
    }
    if (isNew("admin")) {
        const QList<QVariantList> admin = {{QStringLiteral("Admin"), QStringLiteral(""), 0, super,
                                            QStringLiteral("系统管理员"), 1}};
        if (!insertRows(db, QStringLiteral("admin"),
                        {QStringLiteral("UserName"), QStringLiteral("Password"),
                         QStringLiteral("Permit"), QStringLiteral("PartName"),
                         QStringLiteral("Remark"), QStringLiteral("IsUser")},
                        admin, error))
            return false;
    }
    if (isNew("T_UserAuthority")) {
        // The operator's own rights copy the full set, keyed by the user name Admin instead of a
        // role.
        QList<QVariantList> rows = roleRights(QStringLiteral("Admin"), everything);
        const QStringList cols = {QStringLiteral("UserName"), QStringLiteral("Code"),
                                  QStringLiteral("FunctionName"), QStringLiteral("Authority"),
                                  QStringLiteral("Tag")};
        if (!insertRows(db, QStringLiteral("T_UserAuthority"), cols, rows, error))
            return false;
    }
    return true;
}

} // namespace SeedLoader
