#pragma once

#include <QString>
#include <QStringList>

class Database;

// The user company's own data (table Info).
struct CompanyInfo
{
    QString company, regname, address, postcode, tel, fax;
};

// Reads and writes the small settings of the "系统设置" dialogs. Every save adds the first row
// when its table is still empty. False, with the reason in Database::lastError(), on failure.
namespace SettingsStore {

// Display names of Custom.field1 … field6, in that order (empty where no row names one).
QStringList customFieldNames(Database &db);
// Every column-settings row of fieldN, whatever grid it belongs to, takes names[N-1].
bool saveCustomFieldNames(Database &db, const QStringList &names);

QString programName(Database &db);
bool saveProgramName(Database &db, const QString &name);

CompanyInfo companyInfo(Database &db);
bool saveCompanyInfo(Database &db, const CompanyInfo &info);

} // namespace SettingsStore
