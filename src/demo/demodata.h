#pragma once

#include <QString>

class Database;

// A working office to look at: customers across a category tree, with recipients, contact
// activities (some due today), quotations and bills with cargo lines. Names, addresses and
// numbers are made from small tables of real words, so lists and printouts look real.
namespace DemoData {

struct Options
{
    int customers = 200;
    bool details = true; // recipients, activities, quotations, bills and cargo lines
    quint32 seed = 7;
    QString owner = QStringLiteral("Admin");
};

// Fills a database that holds no customers. False with the reason in *error otherwise.
bool fill(Database &db, const Options &options, QString *error);

} // namespace DemoData
