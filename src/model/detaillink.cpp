#include "detaillink.h"

#include "recordset.h"

DetailLink::DetailLink(RecordSet *master, RecordSet *detail, const QString &masterField,
                       QObject *parent)
    : QObject(parent), m_master(master), m_detail(detail), m_field(masterField)
{
    connect(master, &RecordSet::currentRowChanged, this, [this](int) {
        if (!m_active)
            return;
        // Only a different master row costs a read.
        const QVariant v = m_master->value(m_field);
        if (m_detail->isOpen() && v == m_lastValue && v.isNull() == m_lastValue.isNull())
            return;
        refresh();
    });
}

void DetailLink::setStatement(const QString &sql, const QVariantList &extra)
{
    m_sql = sql;
    m_extra = extra;
    m_keyed = false;
}

void DetailLink::setKeyed(const QString &where, const QString &orderBy, const QVariantList &extra)
{
    m_sql = where;
    m_orderBy = orderBy;
    m_extra = extra;
    m_keyed = true;
}

void DetailLink::setActive(bool on)
{
    m_active = on;
    if (on)
        refresh();
}

void DetailLink::refresh()
{
    if (m_sql.isEmpty())
        return;
    m_lastValue = m_master->value(m_field);
    // No current master row: the detail shows nothing rather than every row.
    QVariantList params{m_lastValue.isValid() ? m_lastValue : QVariant(QString())};
    params += m_extra;
    if (!m_keyed) {
        m_detail->open(m_sql, params);
        return;
    }
    // Opening keyed names the source as the table posts go to; it is the same table.
    const QString table = m_detail->updateTable();
    const QString key = m_detail->keyField();
    m_detail->openKeyed(table, key, m_sql, params, m_orderBy);
    m_detail->setUpdateTable(table, key);
}

bool DetailLink::ensureOpen()
{
    if (!m_detail->isOpen())
        setActive(true);
    return m_detail->isOpen();
}
