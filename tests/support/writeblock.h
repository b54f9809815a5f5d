/*
 * Installs a trigger that makes each chosen write on a table fail, on either backend. Example:
 * table Contact and event DELETE give the trigger k7_block_contact_delete.
 */
#pragma once

#include "model/database.h"

#include <QString>

// Makes every `event` (INSERT, UPDATE, DELETE) on `table` fail, as a broken write would.
inline bool blockWrites(Database &db, const QString &table, const QString &event)
{
    const QString name = QStringLiteral("k7_block_%1_%2").arg(table, event).toLower();
    if (db.isPostgres()) {
        // Every PostgreSQL trigger raises through one shared function, and CREATE OR REPLACE lets
        // later calls reuse it.
        return db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION k7_block() RETURNS trigger "
                                      "AS $$ BEGIN RAISE EXCEPTION 'blocked'; END $$ "
                                      "LANGUAGE plpgsql")) &&
               db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                      "EXECUTE FUNCTION k7_block()")
                           .arg(name, event, table));
    }
    return db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN "
                                  "SELECT RAISE(ABORT, 'blocked'); END")
                       .arg(name, event, table));
}
