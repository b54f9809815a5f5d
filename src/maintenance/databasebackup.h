#pragma once

#include <QDate>
#include <QString>

#include <functional>

class Database;

// A full copy of the program's database written to a file: SQLite copies itself page by page
// through its backup interface, PostgreSQL is dumped with pg_dump in its custom format
// (restored with pg_restore), from the server the program would write to when several are
// listed. The target is a path on this workstation.
namespace DatabaseBackup {

enum class Result { Written, Failed, Cancelled };

// Hears how far the backup is now and then: the percent written, or -1 where the size is not
// known beforehand (pg_dump). False stops the backup.
using Progress = std::function<bool(int)>;

// The operator's message after a written backup: the file, and the server it came from when
// `server` is given.
QString writtenText(const QString &server, const QString &database, const QString &target);

// The proposed file name: the database's name, "-", the day as yyyy-MM-dd, ".bak".
QString proposedName(const QString &database, const QDate &day);
inline const QString kLiveFile = QStringLiteral("不能把备份写到正在使用的数据库文件上：");
// Whether `target` is the open SQLite database file itself (or one of its journal files),
// compared after resolving links and by device and inode.
bool isLiveFile(const Database &db, const QString &target);
// Replaces `target` with a backup of `db`; the live database file is refused. Failed, with the
// reason in *error, or Cancelled: the file is written under another name and renamed at the end, so
// neither leaves a partial file under the target's name, and an earlier backup there stays as it
// was. The database is only read. When written, *server says which server was backed up
// ("host:port"; with several listed, the one that took writes; both when that changed while
// the dump ran), empty for SQLite.
Result run(Database &db, const QString &target, QString *error, const Progress &progress = {},
           QString *server = nullptr);

} // namespace DatabaseBackup
