/*
 * Tests that build the tick-box rights tree from T_PartAuthority rows, save its states into an
 * operator's T_UserAuthority rows, and apply the cost-column right to T_FieldShow. The build cases
 * insert "code:tag" rows for the role 测试 and compare the tree to a one-line picture made by
 * shape(). In the tags, 1 reads as clear, 2 as ticked and 3 as partly ticked. Two-character codes
 * become groups and four-character codes become their functions. The save cases start from the
 * fixture's template of 47 rows per operator and check each code's "tag/authority" afterwards.
 * Further cases check that a failing save leaves no row changed, and that only the cost columns
 * follow the saver's 0813 right.
 */
#include "operatorfixture.h"
#include "operators/rightstree.h"

#include <QTreeWidget>
#include <QtTest>

// The tick-box tree of rights, saving its states and the cost-column right.
class TestRightsTree : public QObject
{
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void groupsTickTheirFunctions();
    void save_data();
    void save();
    void saveIsAllOrNothing();
    void costColumns_data();
    void costColumns();

private:
    static QString shape(const QTreeWidget &tree);
};

// "code=tag(child=tag,...)" for every node, in tree order.
QString TestRightsTree::shape(const QTreeWidget &tree)
{
    // Writes groups with their children in brackets, e.g. a group 01 that is partly ticked, with
    // 0101 ticked and 0102 clear, gives "01=3(0101=2,0102=1)".
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *g = tree.topLevelItem(i);
        QString s = QStringLiteral("%1=%2")
                        .arg(g->data(0, Rights::kCodeRole).toString())
                        .arg(Rights::tag(g->checkState(0)));
        QStringList kids;
        for (int c = 0; c < g->childCount(); ++c)
            kids << QStringLiteral("%1=%2")
                        .arg(g->child(c)->data(0, Rights::kCodeRole).toString())
                        .arg(Rights::tag(g->child(c)->checkState(0)));
        // A group without functions is written bare, as in "05=2", with no empty brackets.
        if (!kids.isEmpty())
            s += QStringLiteral("(") + kids.join(u',') + QStringLiteral(")");
        top << s;
    }
    // An empty tree gives the empty string, which is what the "no rows" case expects.
    return top.join(u',');
}

void TestRightsTree::build_data()
{
    QTest::addColumn<QStringList>("rows"); // "code:tag" in insertion order
    QTest::addColumn<QString>("expected");
    // A group's own row tag is ignored once it has functions: mixed ticks on the functions make it
    // 3, all ticked make it 2, and none ticked make it 1.
    QTest::newRow("group follows its functions, not its own tag")
        << QStringList{"01:2", "0101:2", "0102:1"} << "01=3(0101=2,0102=1)";
    QTest::newRow("all functions ticked")
        << QStringList{"01:1", "0101:2", "0102:2"} << "01=2(0101=2,0102=2)";
    QTest::newRow("none ticked") << QStringList{"01:3", "0101:1"} << "01=1(0101=1)";
    QTest::newRow("partly ticked function rows read as partly")
        << QStringList{"01:1", "0101:3"} << "01=3(0101=3)";
    QTest::newRow("group without functions keeps its tag")
        << QStringList{"05:2", "06:3"} << "05=2,06=3";
    QTest::newRow("rows come in code order")
        << QStringList{"02:1", "0201:2", "0101:1", "01:1"} << "01=1(0101=1),02=2(0201=2)";
    // Only codes of two or four characters become nodes, so the six-character, three-character and
    // empty codes are all dropped here.
    QTest::newRow("other code lengths make no node")
        << QStringList{"01:1", "010101:2", "011:2", "0101:2", ":2"} << "01=2(0101=2)";
    QTest::newRow("function before any group is left out")
        << QStringList{"0101:2", "02:1"} << "02=1";
    // 0813 does not start with 06, yet it lands under 06 because 06 is the last group built before
    // it.
    QTest::newRow("function without its group joins the latest group")
        << QStringList{"06:1", "0601:2", "0813:1"} << "06=3(0601=2,0813=1)";
    QTest::newRow("unknown tag reads as clear") << QStringList{"01:0", "0101:7"} << "01=1(0101=1)";
    QTest::newRow("no rows") << QStringList{} << "";
}

void TestRightsTree::build()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    K7_OPERATOR_FIXTURE(f);
    for (const QString &r : rows) {
        const QStringList p = r.split(u':');
        // Every row goes to the role 测试 with Authority 0, so only the tag column decides what the
        // tree shows.
        QVERIFY2(f.db().exec("INSERT INTO T_PartAuthority (PartName, Code, FunctionName, "
                             "Authority, tag) VALUES ('测试', ?, ?, 0, ?)",
                             {p[0], "功能" + p[0], p[1].toInt()}),
                 qPrintable(f.db().lastError()));
    }
    QTreeWidget tree;
    // This stray item is absent from every expected shape, which proves the build empties the tree
    // first.
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"left over"}));
    QVERIFY(BuildRightsTree(&tree, f.db(), RightsOwner::role("测试")));
    QCOMPARE(shape(tree), expected);
}

void TestRightsTree::groupsTickTheirFunctions()
{
    K7_OPERATOR_FIXTURE(f);
    QTreeWidget tree;
    QVERIFY(BuildRightsTree(&tree, f.db(), RightsOwner::role("普通用户")));
    // The fixture's seeded rights for 普通用户 give seven groups.
    QCOMPARE(tree.topLevelItemCount(), 7);
    QTreeWidgetItem *settings = Rights::findNode(&tree, "06");
    QVERIFY(settings);
    QCOMPARE(settings->text(0), QString("系统设置"));
    QCOMPARE(settings->checkState(0), Qt::Unchecked);
    settings->setCheckState(0, Qt::Checked);
    for (int i = 0; i < settings->childCount(); ++i)
        QCOMPARE(settings->child(i)->checkState(0), Qt::Checked);
    // Clearing a single function turns its ticked group partly ticked, so the propagation runs
    // both down and up.
    Rights::findNode(&tree, "0603")->setCheckState(0, Qt::Unchecked);
    QCOMPARE(settings->checkState(0), Qt::PartiallyChecked);
    settings->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < settings->childCount(); ++i)
        QCOMPARE(settings->child(i)->checkState(0), Qt::Unchecked);

    // The states a save sees: every node in tree order, groups with their shown state.
    const QList<RightState> states = Rights::states(&tree);
    // These are 47 states, the same count as the template rows in save(). Group 01 reads as partly
    // because only some of its functions are ticked.
    QCOMPARE(states.size(), 47);
    QCOMPARE(states.first().code, QString("01"));
    QCOMPARE(states.first().tag, Rights::kPartly);
    QCOMPARE(states.last().code, QString("0813"));
}

void TestRightsTree::save_data()
{
    QTest::addColumn<QStringList>("missing");  // codes the operator has no row for
    QTest::addColumn<int>("initialTag");       // every row he has starts with this tag
    QTest::addColumn<QString>("states");       // what the tree shows: "code=tag,..."
    // Each expected entry is compared against the value f.rights() gives for the code. For
    // example, "0102=1/0" means tag 1 with authority 0.
    QTest::addColumn<QStringList>("expected"); // "code=tag/authority" after the save
    QTest::newRow("ticked grants, clear revokes")
        << QStringList{} << 1 << "0101=2,0102=1,0103=2"
        << QStringList{"0101=2/1", "0102=1/0", "0103=2/1", "0104=1/0"};
    QTest::newRow("clearing takes a grant away")
        << QStringList{} << 2 << "0101=1" << QStringList{"0101=1/0", "0102=2/1"};
    // Tag 3 leaves the authority as it was: 1 here, and 0 in the next case when the initial tag is
    // 1.
    QTest::newRow("partly ticked group keeps a grant")
        << QStringList{} << 2 << "01=3" << QStringList{"01=3/1"};
    QTest::newRow("partly ticked group keeps a refusal")
        << QStringList{} << 1 << "01=3" << QStringList{"01=3/0"};
    // 0105 has no row, so the save skips it. 0106 and 0813 are still matched by code, not by
    // position, and 0107 stays at its initial 1/0.
    QTest::newRow("rows after a missing code still follow the tree")
        << QStringList{"0105"} << 1 << "0104=2,0105=2,0106=2,0813=2"
        << QStringList{"0104=2/1", "0106=2/1", "0813=2/1", "0107=1/0"};
    QTest::newRow("codes the tree lacks stay as they were")
        << QStringList{} << 2 << "0101=1" << QStringList{"0813=2/1", "06=2/1"};
}

void TestRightsTree::save()
{
    QFETCH(QStringList, missing);
    QFETCH(int, initialTag);
    QFETCH(QString, states);
    QFETCH(QStringList, expected);
    K7_OPERATOR_FIXTURE(f);
    QVERIFY(f.addUser("李四", "普通用户"));
    QVERIFY(f.giveTemplate("李四", initialTag, missing));
    QVERIFY(f.giveTemplate("王五", initialTag)); // someone else's rows stay untouched
    const QMap<QString, QString> others = f.rights("T_UserAuthority", "UserName", "王五");
    QList<RightState> list;
    for (const QString &s : states.split(u','))
        list << RightState{s.section(u'=', 0, 0), s.section(u'=', 1).toInt()};
    QString error;
    QVERIFY2(Rights::save(f.db(), RightsOwner::user("李四"), list, &error), qPrintable(error));
    const QMap<QString, QString> after = f.rights("T_UserAuthority", "UserName", "李四");
    // Codes the operator lacks must not be created by the save, so the row count stays at 47 minus
    // the missing ones.
    QCOMPARE(after.size(), 47 - missing.size());
    for (const QString &code : missing)
        QVERIFY(!after.contains(code));
    for (const QString &e : expected)
        QCOMPARE(e.section(u'=', 0, 0) + "=" + after.value(e.section(u'=', 0, 0)), e);
    // 王五 has the same template. His rows are compared with the snapshot taken before the save,
    // which shows the save touches only the named owner.
    QCOMPARE(f.rights("T_UserAuthority", "UserName", "王五"), others);
}

void TestRightsTree::saveIsAllOrNothing()
{
    K7_OPERATOR_FIXTURE(f);
    const QMap<QString, QString> before = f.rights("T_PartAuthority", "PartName", "普通用户");
    // The second update fails: the first must not stay.
    K7_VERIFY_SQL(f.db(),
                  exec(f.db().isPostgres()
                           ? "CREATE OR REPLACE FUNCTION k7_block2() RETURNS trigger AS $$ BEGIN "
                             "IF NEW.Code = '0102' THEN RAISE EXCEPTION 'blocked'; END IF; "
                             "RETURN NEW; END $$ LANGUAGE plpgsql"
                           : "CREATE TRIGGER k7_block2 BEFORE UPDATE ON T_PartAuthority "
                             "WHEN NEW.Code = '0102' BEGIN SELECT RAISE(ABORT, 'blocked'); END"));
    // PostgreSQL needs the trigger function created first and bound by a separate statement. The
    // other branch declares the trigger inline.
    if (f.db().isPostgres())
        K7_VERIFY_SQL(f.db(),
                      exec("CREATE TRIGGER k7_block2 BEFORE UPDATE ON T_PartAuthority FOR EACH "
                           "ROW EXECUTE FUNCTION k7_block2()"));
    QString error;
    QVERIFY(!Rights::save(f.db(), RightsOwner::role("普通用户"),
                          {{"0101", Rights::kClear}, {"0102", Rights::kClear}}, &error));
    // The trigger's message reaches the caller through the error string.
    QVERIFY(error.contains("blocked"));
    // The rights are unchanged, including 0101, which proves both updates were undone together.
    QCOMPARE(f.rights("T_PartAuthority", "PartName", "普通用户"), before);
}

void TestRightsTree::costColumns_data()
{
    QTest::addColumn<QString>("saver");
    QTest::addColumn<int>("expectedShow");
    // 甲's template has tag 2 and 乙's has tag 1. 丙 has tag 2 but no 0813 row, and an empty saver
    // name must also hide the cost columns.
    QTest::newRow("granted") << "甲" << 1;
    QTest::newRow("refused") << "乙" << 0;
    QTest::newRow("no 0813 row") << "丙" << 0;
    QTest::newRow("nobody logged in") << "" << 0;
}

void TestRightsTree::costColumns()
{
    QFETCH(QString, saver);
    QFETCH(int, expectedShow);
    K7_OPERATOR_FIXTURE(f);
    Database &db = f.db();
    QVERIFY(f.giveTemplate("甲", 2));
    QVERIFY(f.giveTemplate("乙", 1));
    QVERIFY(f.giveTemplate("丙", 2, {"0813"}));
    // The cost rows (DotSize 1 or 3) are seeded with the opposite of the expected Show, so the
    // test only passes if the call changes them.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_FieldShow (TableName, Field, Name, Show, DotSize) VALUES "
                           "('Bill', 'x1', 'x1', ?, 3), ('Bill', 'x2', 'x2', 1, 0), "
                           "('Bill', 'x3', 'x3', 0, 2)",
                           {1 - expectedShow}));
    // This also flips the seeded rows with DotSize 1 to the opposite value.
    K7_VERIFY_SQL(db,
                  exec("UPDATE T_FieldShow SET Show = ? WHERE DotSize = 1", {1 - expectedShow}));
    // Rows that are not cost columns and are shown are counted first. They must keep the same
    // count after the call, so other columns are left alone.
    const int others =
        db.value("SELECT COUNT(*) FROM T_FieldShow WHERE NOT (DotSize = 1 OR DotSize = 3) "
                 "AND Show = 1")
            .toInt();
    QString error;
    QVERIFY2(Rights::applyCostColumnRight(db, saver, &error), qPrintable(error));
    const QList<QVariantList> cost =
        db.rows("SELECT Show FROM T_FieldShow WHERE DotSize = 1 OR DotSize = 3");
    QVERIFY(cost.size() >= 3); // the seeded quotation cost notes and the row above
    for (const QVariantList &r : cost)
        QCOMPARE(r[0].toInt(), expectedShow);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_FieldShow WHERE NOT (DotSize = 1 OR DotSize = 3) "
                      "AND Show = 1")
                 .toInt(),
             others);
}

QTEST_MAIN(TestRightsTree)
#include "tst_rightstree.moc"
