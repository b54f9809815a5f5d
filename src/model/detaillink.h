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

    // The statement with "?" for the master's value first, then `extra`.
    void setStatement(const QString &sql, const QVariantList &extra = {});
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
    QVariantList m_extra;
    QVariant m_lastValue;
    bool m_active = true;
};
