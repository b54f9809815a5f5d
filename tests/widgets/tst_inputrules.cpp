/*
 * Tests the input rules behind the grid editors and line edits. These cover reading typed or
 * stored values as numbers for a column kind, a validator that keeps every key while judging the
 * text, and a text limit counted in whole characters rather than UTF-16 units. The grid's delegate
 * and row check apply these rules to T_SaleDetail columns and name the column in each refusal.
 * Several tests store the result in the test database and read it back.
 */
#include "model/numberrule.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "support/testdatabase.h"
#include "widgets/celleditdelegate.h"
#include "widgets/datagrid.h"
#include "widgets/numbervalidator.h"
#include "widgets/textlimitbox.h"

#include <QLineEdit>
#include <QtTest>

using Status = NumberReading::Status;
// Registered so QTest data tables can carry the status and the column kind as columns.
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(ColumnKind)

namespace {
// One character outside the basic plane, two UTF-16 units, used for cuts that could split it.
const QString kSmile = QString::fromUcs4(U"\U0001F600");

// True when a high surrogate lacks a following low one or a low one stands alone, meaning a cut
// split a character.
bool hasLoneSurrogate(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (s[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}
} // namespace

class TestInputRules : public QObject
{
    Q_OBJECT
private slots:
    void readsNumbers_data();
    void readsNumbers();
    void validatorWhileTyping_data();
    void validatorWhileTyping();
    void gridEditorKeepsTheKeys_data();
    void gridEditorKeepsTheKeys();
    void cutsWholeCharacters_data();
    void cutsWholeCharacters();
    void boxTakesWholeCharacters_data();
    void boxTakesWholeCharacters();
    void cutTextIsStoredAndFound_data();
    void cutTextIsStoredAndFound();
    void gridEditorsFollowTheColumns_data();
    void gridEditorsFollowTheColumns();
    void setRefusalNamesTheColumn_data();
    void setRefusalNamesTheColumn();
};

void TestInputRules::readsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ColumnKind>("kind");
    QTest::addColumn<Status>("status");
    QTest::addColumn<double>("value");
    const auto F = ColumnKind::Float;
    const auto M = ColumnKind::Money;
    const auto I = ColumnKind::Int;
    QTest::newRow("decimal") << "12.5" << F << Status::Ok << 12.5;
    QTest::newRow("blanks") << " 3 " << F << Status::Ok << 3.0;
    QTest::newRow("negative") << "-0.25" << M << Status::Ok << -0.25;
    QTest::newRow("leading point") << ".5" << F << Status::Ok << 0.5;
    QTest::newRow("exponent as shown for small values") << "1.5E-5" << F << Status::Ok << 1.5e-5;
    QTest::newRow("comma is no decimal point") << "1,5" << F << Status::NotNumber << 0.0;
    QTest::newRow("group separator") << "1,000" << M << Status::NotNumber << 0.0;
    QTest::newRow("letters") << "abc" << F << Status::NotNumber << 0.0;
    QTest::newRow("inf") << "inf" << F << Status::NotNumber << 0.0;
    QTest::newRow("nan") << "nan" << F << Status::NotNumber << 0.0;
    QTest::newRow("full-width digits") << "１２" << F << Status::NotNumber << 0.0;
    QTest::newRow("overflows a double") << "1e400" << F << Status::OutOfRange << 0.0;
    // Seventeen digits are past the fifteen that the largest kept value shows, so they read as out
    // of range rather than being rounded.
    QTest::newRow("beyond 15 digits") << "99999999999999999" << F << Status::OutOfRange << 0.0;
    QTest::newRow("largest kept") << "999999999999999" << M << Status::Ok << 999999999999999.0;
    QTest::newRow("empty") << "  " << F << Status::Empty << 0.0;
    // An Int column refuses a fraction outright and treats 3000000000 as out of range, while -42
    // reads as a whole number.
    QTest::newRow("whole column, fraction") << "1.5" << I << Status::NotNumber << 0.0;
    QTest::newRow("whole column, too big") << "3000000000" << I << Status::OutOfRange << 0.0;
    QTest::newRow("whole column") << "-42" << I << Status::Ok << -42.0;
}

void TestInputRules::readsNumbers()
{
    QFETCH(QString, text);
    QFETCH(ColumnKind, kind);
    QFETCH(Status, status);
    QFETCH(double, value);
    // The same table runs through both overloads: a view of typed text and a QVariant holding it.
    const NumberReading r = NumberRule::read(QStringView(text), kind);
    QCOMPARE(r.status, status);
    if (status == Status::Ok)
        QCOMPARE(r.value, value);
    // A stored cell reads the same as the text typed into it.
    QCOMPARE(NumberRule::read(QVariant(text), kind).status, status);
}

void TestInputRules::validatorWhileTyping_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("comma stays") << "1,5" << false;
    QTest::newRow("full-width comma stays") << "1，5" << false;
    QTest::newRow("letters stay") << "1a2b" << false;
    QTest::newRow("decimal") << "-12.75" << true;
    QTest::newRow("exponent") << "2e3" << true;
}

// Every key typed stays on screen: a box that dropped the ones it does not take would turn
// "1,5" into 15 without a word. Only a number counts as acceptable input.
void TestInputRules::validatorWhileTyping()
{
    QFETCH(QString, keys);
    QFETCH(bool, acceptable);
    QLineEdit box;
    NumberValidator::apply(&box);
    // Key clicks are used only for ASCII keys, where the Latin-1 and UTF-8 bytes agree; the
    // full-width comma row goes only through insert.
    if (keys.toLatin1() == keys.toUtf8()) { // key clicks take Latin-1 only
        QTest::keyClicks(&box, keys);
        QCOMPARE(box.text(), keys);
        QCOMPARE(box.hasAcceptableInput(), acceptable);
        box.clear();
    }
    box.insert(keys); // a paste or an input method
    QCOMPARE(box.text(), keys);
    QCOMPARE(box.hasAcceptableInput(), acceptable);
}

void TestInputRules::gridEditorKeepsTheKeys_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("refusal");
    // Each row gives the field, the keys and the message checkRows returns. A comma gets the hint
    // about the decimal point, letters do not, and a valid number gives no refusal.
    QTest::newRow("weight with a comma") << "zzl"
                                         << "1,5"
                                         << "总重量必须是数字，小数点请用“.”";
    QTest::newRow("length with a comma") << "chang"
                                         << "1,5"
                                         << "长必须是数字，小数点请用“.”";
    QTest::newRow("pieces with a comma") << "Number"
                                         << "1,5"
                                         << "件数必须是数字，小数点请用“.”";
    QTest::newRow("length with letters") << "chang"
                                         << "1a2"
                                         << "长必须是数字";
    QTest::newRow("weight") << "zzl"
                            << "12.5"
                            << "";
}

// Keys typed into the grid's own editor: what was typed is what the cell holds and shows,
// and a text that is no number is refused naming the column.
void TestInputRules::gridEditorKeepsTheKeys()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, refusal);
    K7_TEST_DB(db);
    RecordSet lines(db);
    // WHERE 1 = 0 opens the table's columns with no rows, so the set starts empty and one line is
    // appended.
    QVERIFY(lines.open("SELECT * FROM T_SaleDetail WHERE 1 = 0"));
    lines.setUpdateTable("T_SaleDetail", "SaleDetailID");
    DataGrid grid;
    grid.setEditable(true);
    grid.setRecordSet(&lines);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    lines.append();
    const QModelIndex cell = grid.model()->index(0, lines.fieldIndex(field));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QLineEdit *edit = nullptr;
    // Waits until the delegate's line edit appears in the viewport.
    QTRY_VERIFY((edit = grid.viewport()->findChild<QLineEdit *>()));
    QTest::keyClicks(edit, keys);
    QCOMPARE(edit->text(), keys);
    // Return commits the editor; the check then waits until it is gone or hidden before reading
    // the cell.
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!grid.viewport()->findChild<QLineEdit *>() ||
                !grid.viewport()->findChild<QLineEdit *>()->isVisible());
    QCOMPARE(grid.model()->data(cell).toString(), keys);
    // The label keys are lower case while the field is Number, and the test expects that refusal
    // to carry its label anyway.
    const QHash<QString, QString> labels = {{"chang", "长"}, {"zzl", "总重量"}, {"number", "件数"}};
    QCOMPARE(NumberRule::checkRows(lines, labels).value_or(QString()), refusal);
}

void TestInputRules::cutsWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<int>("count");
    // count() counts characters, so an emoji counts as one: abcd, emoji, e is 6. A limit of 5
    // keeps the emoji whole, but when the limit ends just before it, as in abcde plus emoji, the
    // emoji is dropped.
    QTest::newRow("emoji at the limit stays whole")
        << QString("abcd" + kSmile + "e") << 5 << QString("abcd" + kSmile) << 6;
    QTest::newRow("limit inside the emoji's units")
        << QString("abcde" + kSmile) << 5 << QString("abcde") << 6;
    QTest::newRow("only emoji") << QString(kSmile + kSmile + kSmile) << 2
                                << QString(kSmile + kSmile) << 3;
    QTest::newRow("chinese") << QString("宏达贸易有限公司") << 4 << QString("宏达贸易") << 8;
    QTest::newRow("shorter") << QString("ab") << 5 << QString("ab") << 2;
}

void TestInputRules::cutsWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, cut);
    QFETCH(int, count);
    QCOMPARE(TextLimit::count(text), count);
    const QString got = TextLimit::cut(text, limit);
    QCOMPARE(got, cut);
    // Whatever the cut, no half of a surrogate pair may remain and the result never exceeds the
    // limit.
    QVERIFY(!hasLoneSurrogate(got));
    QVERIFY(TextLimit::count(got) <= limit);
}

void TestInputRules::boxTakesWholeCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // With a limit of 5, a paste keeps its first five characters, an emoji takes one place, and a
    // full box takes nothing even in the middle.
    QTest::newRow("paste over the limit keeps its start")
        << QString() << 0 << QString("abcd" + kSmile + kSmile) << QString("abcd" + kSmile);
    QTest::newRow("emoji fits as one character")
        << QString("abcd") << 4 << kSmile << QString("abcd" + kSmile);
    QTest::newRow("full box takes nothing in the middle")
        << QString("abcde") << 2 << kSmile << QString("abcde");
}

void TestInputRules::boxTakesWholeCharacters()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QLineEdit box;
    TextLimit::apply(&box, 5);
    box.setText(before);
    box.setCursorPosition(cursor);
    // insert() is what typing and pasting do, and it announces textEdited.
    box.insert(typed);
    QCOMPARE(box.text(), after);
    QVERIFY(!hasLoneSurrogate(box.text()));
}

void TestInputRules::cutTextIsStoredAndFound_data()
{
    QTest::addColumn<QString>("typed");
    // 49 characters, an emoji and x make 51 characters. Cutting at 50 keeps the emoji, giving 51
    // UTF-16 units, so the column must hold 50 characters rather than 50 units.
    QTest::newRow("emoji across the limit") << QString(QString(49, u'公') + kSmile + "x");
    QTest::newRow("emoji last") << QString(QString(49, u'司') + kSmile);
    QTest::newRow("plain") << QString(QString(60, u'a'));
}

void TestInputRules::cutTextIsStoredAndFound()
{
    QFETCH(QString, typed);
    K7_TEST_DB(db);
    // Custom.CustCode holds 50 characters on both databases.
    const int width = Schema::maxLength("Custom", "CustCode");
    QCOMPARE(width, 50);
    const QString kept = TextLimit::cut(typed, width);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES (?, ?)", {kept, kept}));
    // Reading back by the cut code shows the database kept the text unchanged.
    QCOMPARE(db.value("SELECT Company FROM Custom WHERE CustCode = ?", {kept}).toString(), kept);
    // Found again by a part of its name, as the quick search does.
    const QString part = TextLimit::cut(kept, 10);
    QCOMPARE(db.value(QString("SELECT COUNT(*) FROM Custom WHERE %1").arg(db.likeNoCase("Company")),
                      {Database::containsPattern(part)})
                 .toInt(),
             1);
}

void TestInputRules::gridEditorsFollowTheColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    // Product takes 10 characters: 11 letters lose the last one, and nine digits plus an emoji
    // fill it without splitting the emoji. chang keeps all five decimals, and an empty zzl is
    // stored as NULL.
    QTest::newRow("11 characters into Product(10)")
        << "Product"
        << "ABCDEFGHIJK" << QVariant(QString("ABCDEFGHIJ"));
    QTest::newRow("emoji at Product's limit") << "Product" << QString("123456789" + kSmile + "x")
                                              << QVariant(QString("123456789" + kSmile));
    QTest::newRow("number at full precision") << "chang"
                                              << "67.80379" << QVariant(67.80379);
    QTest::newRow("empty number is null") << "zzl"
                                          << "" << QVariant();
}

void TestInputRules::gridEditorsFollowTheColumns()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B1')"));
    RecordSet lines(db);
    QVERIFY(lines.open("SELECT * FROM T_SaleDetail WHERE 1 = 0"));
    lines.setUpdateTable("T_SaleDetail", "SaleDetailID");
    DataGrid grid;
    grid.setEditable(true);
    grid.setRecordSet(&lines);
    // tiji and caiji are made read-only; the end of the test checks that caiji gets no editor.
    grid.setReadOnlyFields({"tiji", "caiji"});
    lines.append();
    lines.setValue("BillCode", "B1");
    const QModelIndex cell = lines.model()->index(0, lines.fieldIndex(field));
    QAbstractItemDelegate *delegate = grid.itemDelegate();
    // The editor is created by hand with default style options and owned by the unique_ptr,
    // without going through the view.
    std::unique_ptr<QWidget> editor(delegate->createEditor(grid.viewport(), {}, cell));
    auto *edit = qobject_cast<QLineEdit *>(editor.get());
    QVERIFY(edit);
    delegate->setEditorData(edit, cell);
    // Selecting everything first makes insert replace the editor's content, as typing over a cell
    // would.
    edit->selectAll();
    edit->insert(typed);
    delegate->setModelData(edit, lines.model(), cell);
    QVERIFY(lines.post());
    // post commits the edit to the current row; applyUpdates then writes the cached rows to
    // T_SaleDetail.
    QVERIFY2(lines.applyUpdates(), qPrintable(lines.lastError()));
    const QVariant back =
        db.value(QString("SELECT %1 FROM T_SaleDetail WHERE BillCode = 'B1'").arg(field));
    // Doubles compare as numbers, so the check does not depend on how the database formats
    // 67.80379.
    if (stored.isNull())
        QVERIFY(back.isNull());
    else if (stored.typeId() == QMetaType::Double)
        QCOMPARE(back.toDouble(), stored.toDouble());
    else
        QCOMPARE(back.toString(), stored.toString());
    // Computed cells take no editor.
    const QModelIndex computed = lines.model()->index(0, lines.fieldIndex("caiji"));
    QCOMPARE(delegate->createEditor(grid.viewport(), {}, computed), nullptr);
}

void TestInputRules::setRefusalNamesTheColumn_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    // Text in a measure, or a comma with letters, gets the plain message, while a lone comma gets
    // the decimal hint. Values past the range, as text or as a double, get the range message, and
    // 2.5 passes.
    QTest::newRow("text in a measure") << "chang" << QVariant("abc") << "长必须是数字";
    QTest::newRow("comma") << "zzl" << QVariant("1,5") << "总重量必须是数字，小数点请用“.”";
    QTest::newRow("comma and letters") << "zzl" << QVariant("1,5a") << "总重量必须是数字";
    QTest::newRow("overflow") << "SalePrice" << QVariant("1e400") << "单价超出范围";
    QTest::newRow("too big a number") << "Number" << QVariant(1e17) << "件数超出范围";
    QTest::newRow("fine") << "kuan" << QVariant("2.5") << "";
}

void TestInputRules::setRefusalNamesTheColumn()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    K7_TEST_DB(db);
    RecordSet lines(db);
    QVERIFY(lines.open("SELECT * FROM T_SaleDetail WHERE 1 = 0"));
    lines.setUpdateTable("T_SaleDetail", "SaleDetailID");
    lines.append();
    // Row 0 holds a valid length, so the check must go past it; any refusal must point at row 1,
    // the second appended row.
    lines.setValue("chang", 1.0);
    lines.append();
    lines.setValue(field, value);
    const QHash<QString, QString> labels = {{"chang", "长"},
                                            {"zzl", "总重量"},
                                            {"saleprice", "单价"},
                                            {"number", "件数"},
                                            {"kuan", "宽"}};
    int row = -1;
    const auto got = NumberRule::checkRows(lines, labels, &row);
    QCOMPARE(got.value_or(QString()), refusal);
    if (!refusal.isEmpty())
        QCOMPARE(row, 1);
}

QTEST_MAIN(TestInputRules)
#include "tst_inputrules.moc"
