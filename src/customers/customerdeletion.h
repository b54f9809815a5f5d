#pragma once

#include <QList>
#include <QStringList>

class QWidget;
class TFrm_Data;

// Deleting customers with everything that hangs on them.
namespace CustomerDeletion {

struct Outcome
{
    int deleted = 0;
    QStringList refused; // other operators' customers an ordinary operator may not delete
    QStringList failed;
};

// Deletes the customers at `rows` of the shared list, each with its recipients, activities,
// quotations, bills and their cargo lines, each customer in one transaction. An ordinary
// operator's selection loses the customers of other operators (they are listed in refused).
Outcome remove(TFrm_Data &data, QList<int> rows);

// The command: asks, deletes the selected customers (or the current one) and reports.
void DelCust(TFrm_Data &data, QWidget *parent, const QList<int> &selectedRows);

} // namespace CustomerDeletion
