#pragma once

#include "customerlist.h"

#include <QDate>
#include <QList>
#include <QString>

class CurrentOperator;
class Database;

// The criteria of the customer search, in the order their conditions are joined.
struct CustomerSearch
{
    QString category; // a category code: the category and everything under it
    QString company;
    QString address;
    QString postcode;
    QString custType;
    QString country;
    QString province;
    QString custFrom;
    QString city;
    QString introduce;
    QString tel;
    QString fax;
    QString url;
    QString email;
    QDate addedFrom; // invalid: not ticked
    QDate addedTo;
    QString owner;
    QString income;

    // The filter within the operator's scope; false when nothing at all is filled.
    // Texts count when not empty and are matched literally, as typed; the dates compare
    // AddDate by calendar day, both bounds included.
    bool toFilter(Database &db, const CurrentOperator &op, CustomerFilter *out) const;
};
