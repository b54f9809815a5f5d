/*
 * Checks two rules the editor depends on, without windows or a database. The first is how a stored
 * StartDate text is read into a date; the second is which refusal, if any, a save gets from its
 * subject and company. Both slots are data-driven. The readStartDate rows list the accepted and
 * rejected formats; the saveChecks rows fix the order of the checks, the text of each refusal and
 * the widget it focuses.
 */
#include "activities/activityrules.h"
#include "model/currentoperator.h"

#include <QtTest>

class TestActivityRules : public QObject
{
    Q_OBJECT
private slots:
    void readStartDate_data();
    void readStartDate();
    void saveChecks_data();
    void saveChecks();
};

void TestActivityRules::readStartDate_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("read");
    QTest::newRow("short format") << "2024-05-06" << QDate(2024, 5, 6);
    // Ties reading to startDateText, so whatever text the editor writes back can be read again.
    QTest::newRow("written back") << ActivityRules::startDateText(QDate(2023, 12, 31))
                                  << QDate(2023, 12, 31);
    // Both dashes and slashes are accepted, with or without leading zeros, and so is a date with a
    // time after a T.
    QTest::newRow("no leading zeros") << "2024-5-6" << QDate(2024, 5, 6);
    QTest::newRow("slashes") << "2024/5/6" << QDate(2024, 5, 6);
    // Blanks around the text are ignored.
    QTest::newRow("surrounding blanks") << " 2024-05-06 " << QDate(2024, 5, 6);
    QTest::newRow("date and time") << "2024-05-06T00:00:00" << QDate(2024, 5, 6);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("words") << "上周五" << QDate();
    // An impossible day gives an invalid date instead of rolling over into March.
    QTest::newRow("no such day") << "2024-02-30" << QDate();
    // Day-first text is rejected rather than read with day and month swapped.
    QTest::newRow("day first") << "06/05/2024" << QDate();
}

void TestActivityRules::readStartDate()
{
    QFETCH(QString, stored);
    QFETCH(QDate, read);
    QCOMPARE(ActivityRules::readStartDate(stored), read);
}

void TestActivityRules::saveChecks_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty subject") << ""
                                   << "甲"
                                   << "提醒"
                                   << "活动主题不能为空！"
                                   << "Combo_Subject";
    // With both fields empty the subject refusal comes first.
    QTest::newRow("subject before company") << ""
                                            << ""
                                            << "提醒"
                                            << "活动主题不能为空！"
                                            << "Combo_Subject";
    // The subject is not trimmed, so one blank counts as a subject, while a blank company is
    // refused.
    QTest::newRow("a blank is a subject") << " "
                                          << "甲"
                                          << ""
                                          << ""
                                          << "";
    QTest::newRow("empty company") << "回访"
                                   << ""
                                   << "警告"
                                   << "请选择一个公司名称"
                                   << "";
    // A company refusal names no widget to focus.
    QTest::newRow("blank company") << "回访"
                                   << "  "
                                   << "警告"
                                   << "请选择一个公司名称"
                                   << "";
    QTest::newRow("complete") << "回访"
                              << "甲"
                              << ""
                              << ""
                              << "";
}

void TestActivityRules::saveChecks()
{
    QFETCH(QString, subject);
    QFETCH(QString, company);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    // Only subject and company are set; the other fields keep their defaults.
    ActivityValues v;
    v.subject = subject;
    v.company = company;
    const auto refusal = ActivityRules::check(v);
    // A row with empty text expects no refusal; any other row expects that caption, text and focus
    // name.
    QCOMPARE(refusal.has_value(), !text.isEmpty());
    if (!refusal)
        return;
    QCOMPARE(refusal->caption, caption);
    QCOMPARE(refusal->text, text);
    QCOMPARE(refusal->focus, focus);
}

QTEST_GUILESS_MAIN(TestActivityRules)
#include "tst_activityrules.moc"
