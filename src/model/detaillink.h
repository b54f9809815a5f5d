#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class RecordSet;

// Keeps a detail set on the rows of its master's current row: the statement's first
// parameter takes the master's field, the others are fixed.
class DetailLink : public QObject
{
    Q_OBJECT
public:
    DetailLink(RecordSet *master, RecordSet *detail, const QString &masterField,
               QObject *parent = nullptr);

    // The statement with "?" for the master's value first, then `extra`; every row is held.
    void setStatement(const QString &sql, const QVariantList &extra = {});
    // Rows of the detail's own table by `where` ("?" for the master's value first, then
    // `extra`) in `orderBy` order, keyed and read in pages: a customer may have years of bills.
    void setKeyed(const QString &where, const QString &orderBy, const QVariantList &extra = {});
    void setActive(bool on);
    bool isActive() const { return m_active; }
    void refresh();
    // Reads the detail rows when nothing has read them yet; true when the detail is open.
    bool ensureOpen();
    QVariant masterValue() const { return m_lastValue; }

private:
    RecordSet *m_master;
    RecordSet *m_detail;
    QString m_field;
    QString m_sql;
    QString m_orderBy;
    bool m_keyed = false;
    QVariantList m_extra;
    QVariant m_lastValue;
    bool m_active = true;
};
