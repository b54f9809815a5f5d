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
    m_detail->open(m_sql, params);
}

bool DetailLink::ensureOpen()
{
    if (!m_detail->isOpen())
        setActive(true);
    return m_detail->isOpen();
}
