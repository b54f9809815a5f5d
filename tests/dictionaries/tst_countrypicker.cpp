/*
 * Checks the country picker over the fixture's five countries. It opens listing them all, and its
 * own record set narrows as text is typed into its three boxes. Refresh keeps the typed text, and
 * the picker hands back either the chosen row or nothing. Typing in the Chinese name box alone
 * starts no search; its text is used by the next search from the other two boxes. Quotes, percent
 * signs and underscores match literally. pickCountry runs the dialog modally and whenModal drives
 * it from inside. The picker leaves the data module's Qry_Goods and the table's rows as they were.
 */
#include "dictionaries/countrypicker.h"
#include "dictionaries/dictionaries.h"
#include "dictionaryfixture.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/datagrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestCountryPicker : public QObject
{
    Q_OBJECT
private slots:
    void opensOnEveryCountry();
    void typingNarrows_data();
    void typingNarrows();
    void refreshKeepsTheBoxes();
    void chooseHandsBackTheRow();
    void closeHandsBackNothing();
    void emptyListHandsBackNothing();
    void pickerLeavesTheCountryListAlone();
};

void TestCountryPicker::opensOnEveryCountry()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    CountryPicker picker(*f.data);
    QCOMPARE(picker.objectName(), QString("TFrm_SelectGoods"));
    QCOMPARE(picker.windowTitle(), QString("请选择国家"));
    QCOMPARE(picker.countries()->rowCount(), 5);
    QCOMPARE(picker.grid()->shownColumns().size(), 3);
    QCOMPARE(picker.grid()->gridKey(), QString("Goods"));
    for (const char *name : {"Edit_Code", "Edit_Name", "Edit_Unit"})
        QCOMPARE(picker.findChild<QLineEdit *>(name)->text(), QString());
    QCOMPARE(seams.shown.size(), 0);
}

void TestCountryPicker::typingNarrows_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QStringList>("expected");
    // Only CN contains c, so the code search ignores case.
    QTest::newRow("short code") << "c"
                                << ""
                                << "" << QStringList{"CN"};
    // Worked example: an matches Taiwan, France and Percent_Land, but 国 is missing from 百分'号. That
    // leaves TW and FR, in table order.
    QTest::newRow("english and chinese") << ""
                                         << "an"
                                         << "国" << QStringList{"TW", "FR"};
    // Typing in 中文名称 alone starts no search; its text joins the next one.
    QTest::newRow("chinese alone") << ""
                                   << ""
                                   << "中国" << QStringList{"CN", "TW", "FR", "X%", "GB"};
    // A quote in the search text is matched as a plain character and causes no error message.
    QTest::newRow("quote") << ""
                           << "Land"
                           << "'" << QStringList{"X%"};
    // Only Percent_Land contains the literal t_.
    QTest::newRow("underscore is literal") << ""
                                           << "t_"
                                           << "" << QStringList{"X%"};
}

void TestCountryPicker::typingNarrows()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, chinese);
    QFETCH(QStringList, expected);
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    CountryPicker picker(*f.data);
    picker.show();
    // 中文名称 first: it searches only along with the others.
    const std::pair<const char *, QString> typed[] = {
        {"Edit_Unit", chinese}, {"Edit_Code", code}, {"Edit_Name", name}};
    for (const auto &[box, text] : typed)
        if (!text.isEmpty())
            typeText(picker.findChild<QLineEdit *>(box), text);
    QCOMPARE(DictionaryFixture::column(picker.countries(), "jm"), expected);
    QCOMPARE(seams.shown.size(), 0);
    // Clearing the last box lists every country again.
    for (const auto &[box, text] : typed) {
        auto *edit = picker.findChild<QLineEdit *>(box);
        edit->setFocus();
        for (qsizetype i = 0; i < text.size(); ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
    }
    QCOMPARE(picker.countries()->rowCount(), 5);
}

void TestCountryPicker::refreshKeepsTheBoxes()
{
    K7_DICTIONARY_FIXTURE(f);
    CountryPicker picker(*f.data);
    typeText(picker.findChild<QLineEdit *>("Edit_Code"), "gb");
    QCOMPARE(picker.countries()->rowCount(), 1);
    // Refresh lists all five countries again while Edit_Code still reads gb, so it ignores the
    // boxes' text.
    QTest::mouseClick(picker.findChild<QPushButton *>("BitBtn2"), Qt::LeftButton);
    QCOMPARE(picker.countries()->rowCount(), 5);
    QCOMPARE(picker.findChild<QLineEdit *>("Edit_Code")->text(), QString("gb"));
}

void TestCountryPicker::chooseHandsBackTheRow()
{
    K7_DICTIONARY_FIXTURE(f);
    // The callback must be registered before pickCountry, which blocks while the dialog is open.
    whenModal("TFrm_SelectGoods", [](QWidget *dlg) {
        typeText(dlg->findChild<QLineEdit *>("Edit_Name"), "france");
        QTest::mouseClick(dlg->findChild<QPushButton *>("Btn_Select"), Qt::LeftButton);
    });
    const std::optional<CountryChoice> c = pickCountry(*f.data, nullptr);
    QVERIFY(c);
    QCOMPARE(c->jm, QString("FR"));
    QCOMPARE(c->name, QString("France"));
    QCOMPARE(c->zw, QString("法国"));
}

void TestCountryPicker::closeHandsBackNothing()
{
    K7_DICTIONARY_FIXTURE(f);
    whenModal("TFrm_SelectGoods", [](QWidget *dlg) {
        QTest::mouseClick(dlg->findChild<QPushButton *>("Btn_Close"), Qt::LeftButton);
    });
    QVERIFY(!pickCountry(*f.data, nullptr));
}

void TestCountryPicker::emptyListHandsBackNothing()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    CountryPicker picker(*f.data);
    picker.show();
    typeText(picker.findChild<QLineEdit *>("Edit_Code"), "zz");
    QCOMPARE(picker.countries()->rowCount(), 0);
    // Choosing from an empty list fails and keeps the dialog open. No choice is stored and exactly
    // one message is shown.
    QVERIFY(!picker.choose());
    QVERIFY(picker.isVisible());
    QVERIFY(!picker.choice());
    QCOMPARE(seams.texts(), QStringList{"没有可选择的国家记录。"});
}

void TestCountryPicker::pickerLeavesTheCountryListAlone()
{
    K7_DICTIONARY_FIXTURE(f);
    // Qry_Goods holds only GB, so any change the picker made to it would show.
    QVERIFY(f.data->Qry_Goods->open("SELECT * FROM Dict_Country WHERE jm = 'GB'"));
    {
        CountryPicker picker(*f.data);
        typeText(picker.findChild<QLineEdit *>("Edit_Code"), "c");
        // Removing the current row from the picker's own set leaves the table's five rows in
        // place, as the count below checks.
        picker.countries()->removeCurrent();
        picker.close();
    }
    QCOMPARE(DictionaryFixture::column(f.data->Qry_Goods, "jm"), QStringList{"GB"});
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM Dict_Country").toInt(), 5);
}

QTEST_MAIN(TestCountryPicker)
#include "tst_countrypicker.moc"
