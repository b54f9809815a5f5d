#include "datamodule.h"

#include "detaillink.h"
#include "recordset.h"
#include "schema.h"

#include <QRegularExpression>

TFrm_Data::TFrm_Data(std::unique_ptr<Database> db, IniFile ini, QObject *parent)
    : QObject(parent), m_db(std::move(db)), m_ini(std::move(ini))
{
    Qry_Cust = makeSet("Qry_Cust", QStringLiteral("Custom"), QStringLiteral("CustID"));
    Qry_Contact = makeSet("Qry_Contact", QStringLiteral("Contact"), QStringLiteral("ContactId"));
    Qry_Schedule =
        makeSet("Qry_Schedule", QStringLiteral("T_Schedule"), QStringLiteral("ScheduleID"));
    Qry_Daily = makeSet("Qry_Daily", QStringLiteral("T_bj"), QStringLiteral("ID"));
    Qry_BILL = makeSet("Qry_BILL", QStringLiteral("T_sale"), QStringLiteral("BillCode"));
    Qry_billDetail =
        makeSet("Qry_billDetail", QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    Qry_billDetail->setCachedUpdates(true);
    Qry_Custom = makeSet("Qry_Custom", QStringLiteral("Info"), QStringLiteral("id"));
    Qry_Goods = makeSet("Qry_Goods", QStringLiteral("Dict_Country"), QStringLiteral("ID"));
    Qry_yg = makeSet("Qry_yg", QStringLiteral("t_yg"), QStringLiteral("ID"));
    Qry_yh = makeSet("Qry_yh", QStringLiteral("Dict_yh"), QStringLiteral("ID"));
    Qry_Other = makeSet("Qry_Other");

    auto link = [&](RecordSet *detail) {
        auto *l = new DetailLink(Qry_Cust, detail, QStringLiteral("CustCode"), this);
        m_details.append({l, detail->keyField()});
        return l;
    };
    m_contactLink = link(Qry_Contact);
    m_scheduleLink = link(Qry_Schedule);
    m_dailyLink = link(Qry_Daily);
    m_billLink = link(Qry_BILL);
    scopeDetails();
    m_billDetailLink = new DetailLink(Qry_BILL, Qry_billDetail, QStringLiteral("BillCode"), this);
    m_billDetailLink->setStatement(
        QStringLiteral("SELECT * FROM T_SaleDetail WHERE BillCode = ? ORDER BY SaleDetailID"));
    m_billDetailLink->setActive(false);
}

TFrm_Data::~TFrm_Data()
{
    // The sets go before the connection they read through.
    const auto sets = findChildren<RecordSet *>();
    qDeleteAll(sets);
}

void TFrm_Data::scopeDetails(const QString &owner)
{
    for (const Detail &d : std::as_const(m_details))
        setDetailStatement(d, owner);
}

void TFrm_Data::unscopeDetail(DetailLink *link)
{
    for (const Detail &d : std::as_const(m_details))
        if (d.link == link)
            setDetailStatement(d, QString());
}

void TFrm_Data::setDetailStatement(const Detail &d, const QString &owner)
{
    const QString own =
        owner.isEmpty() ? QString() : QStringLiteral(" AND ") + m_db->equalsNoCase("F_User");
    d.link->setKeyed(QStringLiteral("CustCode = ?") + own, d.order,
                     owner.isEmpty() ? QVariantList{} : QVariantList{owner});
}

RecordSet *TFrm_Data::makeSet(const char *name, const QString &table, const QString &key)
{
    auto *set = new RecordSet(*m_db, this);
    set->setObjectName(QString::fromLatin1(name));
    if (!table.isEmpty())
        set->setUpdateTable(table, key);
    return set;
}

bool TFrm_Data::OpenSql(RecordSet *set, const QString &sql, const QVariantList &params)
{
    return set->open(sql, params);
}

bool TFrm_Data::ExecSql(const QString &sql, const QVariantList &params)
{
    return m_db->exec(sql, params);
}

QStringList TFrm_Data::nameList(const QString &table, NameOrder order)
{
    QStringList out;
    // Table names come from the program, never from a box; refuse anything else.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch() || !Schema::table(table))
        return out;
    const auto rows =
        m_db->rows(QStringLiteral("SELECT Name FROM %1 ORDER BY %2")
                       .arg(table, order == NameOrder::ByName ? QStringLiteral("Name")
                                                              : QStringLiteral("ID")));
    for (const QVariantList &r : rows)
        out << r.value(0).toString().trimmed();
    return out;
}

QStringList TFrm_Data::countryNames()
{
    QStringList out;
    for (const QVariantList &r :
         m_db->rows(QStringLiteral("SELECT zw FROM Dict_Country ORDER BY ID")))
        out << r.value(0).toString().trimmed();
    return out;
}

QString TFrm_Data::currentCustCode() const
{
    return Qry_Cust->value(QStringLiteral("CustCode")).toString();
}
