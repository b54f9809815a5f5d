/*
 * Gives each test a data module over a fresh database, holding four customers of two operators, 张三
 * and 李四. The texts include %, _ and quotes, a NULL city and blank emails. C01 and C02 each get
 * one contact, schedule entry, quotation, sale and sale line. loginWith then rewrites one user's
 * rights and logs that user in.
 */
#pragma once

#include "model/datamodule.h"
#include "testdatamodule.h"

#include <QDateTime>

#include <memory>

// A data module over a fresh database with a few customers of two operators.
struct CustomerFixture : TestDataModule
{
    struct Row
    {
        const char *code, *company, *category, *owner, *city, *email, *pinyin;
        QDateTime added;
    };

    CustomerFixture()
    {
        // Without a data module the database stays empty.
        if (!data)
            return;
        Database &db = data->db();
        const Row rows[] = {
            {"C01", "北京华信国际贸易有限公司", "0102", "张三", "北京", " a@x.com ", "bjhxgjmyyxgs",
             QDateTime(QDate(2026, 12, 1), QTime(9, 30))},
            {"C02", "上海100%_O'Neil贸易", "010201", "张三", "上海", "", "sh100%_O'Neilmy",
             QDateTime(QDate(2026, 12, 2), QTime(23, 59))},
            {"C03", "厦门远洋物流", "0103", "李四", "厦门", "c@x.com", "xmyywl",
             QDateTime(QDate(2026, 12, 3), QTime(0, 0))},
            {"C04", "上海1000贸易", "02", "李四", nullptr, "  ", "sh1000my",
             QDateTime(QDate(2026, 12, 4), QTime(12, 0))},
        };
        for (const Row &r : rows)
            db.exec("INSERT INTO Custom (CustCode, Company, Category, F_User, city, email, "
                    "pinyin, AddDate) VALUES (?,?,?,?,?,?,?,?)",
                    {r.code, QString::fromUtf8(r.company), r.category, QString::fromUtf8(r.owner),
                     r.city ? QVariant(QString::fromUtf8(r.city)) : QVariant(), r.email,
                     QString::fromUtf8(r.pinyin), r.added});
        // The codes are derived from the customer: C01 gets quotation C01B and sale C01S, and the
        // sale line points at C01S.
        for (const char *code : {"C01", "C02"}) {
            db.exec("INSERT INTO Contact (CustCode, ContactName) VALUES (?, 'x')", {code});
            db.exec("INSERT INTO T_Schedule (CustCode, Subject) VALUES (?, 'x')", {code});
            db.exec("INSERT INTO T_bj (CustCode, billcode) VALUES (?, ?)",
                    {code, QString(code) + "B"});
            db.exec("INSERT INTO T_sale (CustCode, BillCode) VALUES (?, ?)",
                    {code, QString(code) + "S"});
            db.exec("INSERT INTO T_SaleDetail (BillCode, Number) VALUES (?, 1)",
                    {QString(code) + "S"});
        }
    }

    // Logs in `name` with only the listed rights positions.
    void loginWith(const QString &name, int permit, const QList<int> &rights)
    {
        Database &db = data->db();
        // Deleting the user's rows first keeps a second login of the same name from doubling them.
        db.exec("DELETE FROM T_UserAuthority WHERE UserName = ?", {name});
        // Writes one row for each of positions 1 to 47, with Authority 1 only for the listed
        // positions. {45} grants position 45 alone.
        for (int pos = 1; pos <= 47; ++pos)
            db.exec("INSERT INTO T_UserAuthority (UserName, Code, Authority, Tag) "
                    "VALUES (?, ?, ?, 1)",
                    {name, QString::number(pos), rights.contains(pos) ? 1 : 0});
        // The login runs after the rights are written.
        data->op().login(db, name, permit);
    }
};

#define K7_CUSTOMER_FIXTURE(f) K7_DATA_MODULE(CustomerFixture, f)
