#pragma once

#include "currentoperator.h"
#include "database.h"
#include "inifile.h"

#include <QObject>

#include <memory>

class DetailLink;
class RecordSet;

// The data module: the one connection, Config.ini, the current operator and the shared
// record sets that several screens use. `Qry_Cust` is the customer list; its current row is
// the current customer, and the four detail sets follow it.
class TFrm_Data : public QObject
{
    Q_OBJECT
public:
    TFrm_Data(std::unique_ptr<Database> db, IniFile ini, QObject *parent = nullptr);
    ~TFrm_Data() override;

    Database &db() { return *m_db; }
    IniFile &ini() { return m_ini; }
    CurrentOperator &op() { return m_op; }

    RecordSet *Qry_Cust;
    RecordSet *Qry_Contact;
    RecordSet *Qry_Schedule;
    RecordSet *Qry_Daily;
    RecordSet *Qry_BILL;
    RecordSet *Qry_billDetail;
    RecordSet *Qry_Custom;
    RecordSet *Qry_Goods;
    RecordSet *Qry_yg;
    RecordSet *Qry_yh;
    RecordSet *Qry_Other;

    DetailLink *contactLink() const { return m_contactLink; }
    DetailLink *scheduleLink() const { return m_scheduleLink; }
    DetailLink *dailyLink() const { return m_dailyLink; }
    DetailLink *billLink() const { return m_billLink; }
    // Cargo lines of the current bill; off until a screen needs them at hand.
    DetailLink *billDetailLink() const { return m_billDetailLink; }
    // The four detail sets of the customer show all his rows, or with `owner` only the rows
    // that operator entered (F_User).
    void scopeDetails(const QString &owner = {});
    // One detail set shows all the customer's rows again, whoever entered them.
    void unscopeDetail(DetailLink *link);

    // Opens `set` on a statement; false with the reason in the set's lastError().
    bool OpenSql(RecordSet *set, const QString &sql, const QVariantList &params = {});
    bool ExecSql(const QString &sql, const QVariantList &params = {});
    // The trimmed names of a name list (its second column), in name order.
    // The Name column of a name list, by name, or in the order the rows were entered.
    enum class NameOrder { ByName, AsEntered };
    QStringList nameList(const QString &table, NameOrder order = NameOrder::ByName);
    // The Chinese names of the countries (zw), trimmed, in the list's own order.
    QStringList countryNames();
    // The current customer's code, empty when there is none.
    QString currentCustCode() const;

    // Reads the open shared sets again after a reconnection and puts each back on the row it
    // was on (by key where it has one). Sets holding unsaved edits are never touched: while
    // any set has some, it waits and tries again later. True when it ran.
    bool reopenSharedSets();

signals:
    // The connection was found lost (reconnecting now) / is back.
    void connectionLost();
    void connectionRestored();

private:
    // A detail set of the customer: its link and order column.
    struct Detail
    {
        DetailLink *link;
        QString order;
    };

    void setDetailStatement(const Detail &detail, const QString &owner);
    RecordSet *makeSet(const char *name, const QString &table = {}, const QString &key = {});
    void connectionEvent(Database::ConnectionEvent event);

    std::unique_ptr<Database> m_db;
    IniFile m_ini;
    CurrentOperator m_op;
    DetailLink *m_contactLink = nullptr;
    DetailLink *m_scheduleLink = nullptr;
    DetailLink *m_dailyLink = nullptr;
    DetailLink *m_billLink = nullptr;
    DetailLink *m_billDetailLink = nullptr;
    QList<Detail> m_details;
};
