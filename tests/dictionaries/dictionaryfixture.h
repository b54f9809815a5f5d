/*
 * A test data module whose country, employee and bank dictionaries are emptied and refilled with a
 * few known rows, so that picker tests can expect exact results. Every delete and insert is
 * chained through ok, so the first failure skips the rest and its database error is kept in error.
 * K7_DICTIONARY_FIXTURE then fails the test with that text.
 */
#pragma once

#include "model/datamodule.h"
#include "model/recordset.h"
#include "support/testdatamodule.h"

#include <QStringList>
#include <QtTest>

// A data module whose country, employee and bank tables hold a few known rows.
struct DictionaryFixture : TestDataModule
{
    DictionaryFixture()
    {
        // Without a data module nothing is seeded; ok stays false and error stays empty.
        if (!data)
            return;
        Database &db = data->db();
        ok = db.exec("DELETE FROM Dict_Country") && db.exec("DELETE FROM t_yg") &&
             db.exec("DELETE FROM Dict_yh");
        // The X% row holds a percent sign, an underscore and a quote, for searches that must match
        // such characters literally.
        const QList<QStringList> countries = {{"CN", "China", "中国"},
                                              {"TW", "Taiwan", "中国台湾"},
                                              {"FR", "France", "法国"},
                                              {"X%", "Percent_Land", "百分'号"},
                                              {"GB", "United Kingdom", "英国"}};
        for (const QStringList &c : countries)
            ok = ok && db.exec("INSERT INTO Dict_Country (jm, Name, zw) VALUES (?, ?, ?)",
                               {c[0], c[1], c[2]});
        // The third employee has an empty third column, and the fourth value, an e-mail address,
        // goes into Units.
        const QList<QStringList> staff = {{"张三", "021-1111", "021-2222", "zhang@k7.cn"},
                                          {"李四", "010-3333", "010-4444", "li@example.com"},
                                          {"王五", "0755-5555", "", "wang@k7.cn"}};
        for (const QStringList &e : staff)
            ok = ok && db.exec("INSERT INTO t_yg (goodscode, goodsName, GoodsUnit, Units) "
                               "VALUES (?, ?, ?, ?)",
                               {e[0], e[1], e[2], e[3]});
        const QList<QStringList> banks = {{"中国银行上海分行", "6222-0001", "澜舟国际", "USD"},
                                          {"工商银行", "6222-0002", "澜舟物流", "RMB"}};
        for (const QStringList &b : banks)
            ok = ok && db.exec("INSERT INTO Dict_yh (jm, Name, zw, bz) VALUES (?, ?, ?, ?)",
                               {b[0], b[1], b[2], b[3]});
        // error is read only after a failure, so it holds the message of the statement that
        // stopped the chain.
        if (!ok)
            error = db.lastError();
    }

    // Every value of a column of a set, in row order.
    static QStringList column(RecordSet *set, const QString &field)
    {
        QStringList out;
        for (int i = 0; i < set->rowCount(); ++i)
            out << set->value(i, field).toString();
        return out;
    }

    bool ok = false;
    QString error;
};

// Builds the fixture through K7_DATA_MODULE and stops the test at once if seeding failed.
#define K7_DICTIONARY_FIXTURE(f)                                                                   \
    K7_DATA_MODULE(DictionaryFixture, f)                                                           \
    QVERIFY2(f.ok, qPrintable(f.error));
