/*
 * Holds the program's one connection and the shared record sets that screens use. The constructor
 * creates each set as a child of the module. Four detail sets follow the customer list through
 * CustCode links, and the bill lines follow the bills through BillCode. When the connection is
 * lost, a timer keeps retrying it. Once it is back, every open set is re-read and put back on its
 * row, masters before details.
 */
#include "datamodule.h"

#include "detaillink.h"
#include "recordset.h"
#include "schema.h"

#include <QRegularExpression>
#include <QTimer>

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
    // Edits to bill lines stay in the set until it applies them, so reopenSharedSets() waits while
    // any are pending.
    Qry_billDetail->setCachedUpdates(true);
    Qry_Custom = makeSet("Qry_Custom", QStringLiteral("Info"), QStringLiteral("id"));
    Qry_Goods = makeSet("Qry_Goods", QStringLiteral("Dict_Country"), QStringLiteral("ID"));
    Qry_yg = makeSet("Qry_yg", QStringLiteral("t_yg"), QStringLiteral("ID"));
    Qry_yh = makeSet("Qry_yh", QStringLiteral("Dict_yh"), QStringLiteral("ID"));
    Qry_Other = makeSet("Qry_Other");

    // Each set's key field is its order column, so the set needs its update table before it is
    // linked here.
    auto link = [&](RecordSet *detail) {
        auto *l = new DetailLink(Qry_Cust, detail, QStringLiteral("CustCode"), this);
        m_details.append({l, detail->keyField()});
        return l;
    };
    m_contactLink = link(Qry_Contact);
    m_scheduleLink = link(Qry_Schedule);
    m_dailyLink = link(Qry_Daily);
    m_billLink = link(Qry_BILL);
    // The four details must all be in m_details first; with no owner they show every row of the
    // customer.
    scopeDetails();
    m_billDetailLink = new DetailLink(Qry_BILL, Qry_billDetail, QStringLiteral("BillCode"), this);
    m_billDetailLink->setStatement(
        QStringLiteral("SELECT * FROM T_SaleDetail WHERE BillCode = ? ORDER BY SaleDetailID"));
    // The link stays off until a screen needs the bill lines.
    m_billDetailLink->setActive(false);
    m_db->setConnectionListener([this](Database::ConnectionEvent e) { connectionEvent(e); });
}

void TFrm_Data::connectionEvent(Database::ConnectionEvent event)
{
    if (event == Database::ConnectionEvent::Lost) {
        emit connectionLost();
        // Keeps trying in the background while nobody uses the database.
        auto *retry = new QTimer(this);
        retry->setInterval(3000);
        connect(retry, &QTimer::timeout, this, [this, retry] {
            if (m_db->restore())
                retry->deleteLater();
        });
        retry->start();
        return;
    }
    emit connectionRestored();
    // Not from inside the statement that noticed the loss: a set may be in the middle of it.
    QTimer::singleShot(0, this, [this] { reopenSharedSets(); });
}

bool TFrm_Data::reopenSharedSets()
{
    const QList<RecordSet *> all = {Qry_Cust, Qry_Contact,    Qry_Schedule, Qry_Daily,
                                    Qry_BILL, Qry_billDetail, Qry_Custom,   Qry_Goods,
                                    Qry_yg,   Qry_yh,         Qry_Other};
    // A reopen would drop unsaved edits or an edit in progress, so the whole pass waits a second
    // and tries again.
    for (RecordSet *s : all)
        if (s->hasPendingUpdates() || s->state() != RecordSet::State::Browse) {
            QTimer::singleShot(1000, this, [this] { reopenSharedSets(); });
            return false;
        }
    struct Place
    {
        int row;
        QVariant key;
    };
    QHash<RecordSet *, Place> places;
    for (RecordSet *s : all)
        if (s->isOpen())
            places.insert(s, {s->currentRow(),
                              s->keyField().isEmpty() ? QVariant() : s->value(s->keyField())});
    // The row is found by key where the set has one. Otherwise, or when the key is gone, the old
    // row number is kept but capped at the last row. Example: it was on row 7 and now 5 rows are
    // left, so it goes to row 4. On an empty set it goes to -1.
    auto restore = [&places](RecordSet *s) {
        const Place p = places.value(s);
        int row = p.key.isValid() ? s->locate(s->keyField(), p.key) : -1;
        if (row < 0)
            row = std::min(p.row, s->rowCount() - 1);
        s->setCurrentRow(row);
    };
    // Masters come first, so each detail refresh reads for the master's restored current row.
    for (RecordSet *s : {Qry_Cust, Qry_Custom, Qry_Goods, Qry_yg, Qry_yh, Qry_Other})
        if (places.contains(s)) {
            s->reopen();
            restore(s);
        }
    // Details follow their masters, in master-before-detail order.
    const QList<std::pair<DetailLink *, RecordSet *>> details = {
        {m_contactLink, Qry_Contact},
        {m_scheduleLink, Qry_Schedule},
        {m_dailyLink, Qry_Daily},
        {m_billLink, Qry_BILL},
        {m_billDetailLink, Qry_billDetail}};
    // Qry_BILL is listed before Qry_billDetail because the bill lines follow the bill's restored
    // row.
    for (const auto &[link, set] : details) {
        if (!places.contains(set))
            continue;
        // An active link re-reads for the master's current row. An inactive one has no master
        // query, so its set is reopened on its own statement.
        if (link->isActive())
            link->refresh();
        else
            set->reopen();
        restore(set);
    }
    return true;
}

TFrm_Data::~TFrm_Data()
{
    // The sets go before the connection they read through.
    const auto sets = findChildren<RecordSet *>();
    // The children must go here because the QObject base deletes them only after m_db, the
    // connection they read through, is already destroyed.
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
    // The owner is bound as a parameter after the CustCode one. The operator's name is compared
    // without regard to case, through the dialect's comparison.
    const QString own =
        owner.isEmpty() ? QString()
                        : QStringLiteral(" AND ") + m_db->equalsNoCase(QStringLiteral("F_User"));
    d.link->setKeyed(QStringLiteral("CustCode = ?") + own, d.order,
                     owner.isEmpty() ? QVariantList{} : QVariantList{owner});
}

RecordSet *TFrm_Data::makeSet(const char *name, const QString &table, const QString &key)
{
    auto *set = new RecordSet(*m_db, this);
    set->setObjectName(QString::fromLatin1(name));
    // Qry_Other has no table, so it has no update table.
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
    // The table name and order column are put into the SQL text, where they cannot be bound. So
    // the name must be a plain identifier that Schema knows; otherwise the list is empty.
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
    // By pinyin, as operators look a country up by its Chinese name.
    const QString sql = QStringLiteral("SELECT zw FROM Dict_Country ORDER BY %1, ID")
                            .arg(m_db->sortedText(QStringLiteral("zw")));
    for (const QVariantList &r : m_db->rows(sql))
        out << r.value(0).toString().trimmed();
    return out;
}

QString TFrm_Data::currentCustCode() const
{
    // With no current row the value is invalid and its text is empty.
    return Qry_Cust->value(QStringLiteral("CustCode")).toString();
}
