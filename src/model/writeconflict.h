#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class Database;

// Why a write of one stored record touched no row: another workstation deleted the record, or
// changed it (raising its RowVersion) after this one read it.
struct WriteConflict
{
    enum class Kind { None, Deleted, Changed };
    Kind kind = Kind::None;
    QString by;   // the operator who changed it, when known
    QDateTime at; // and when

    bool isConflict() const { return kind != Kind::None; }
    // "该记录已被其他用户删除" or "该记录已被其他用户（张三）于 2026-12-13 09:30:00 修改".
    QString text() const;

    inline static const QString kDeletedText = QStringLiteral("该记录已被其他用户删除");

    // Looks the record up after a write that touched no row: Deleted when it is gone, Changed
    // with who and when otherwise. *ok false when the database could not be asked.
    static WriteConflict find(Database &db, const QString &table, const QString &keyField,
                              const QVariant &key, bool *ok);
};
