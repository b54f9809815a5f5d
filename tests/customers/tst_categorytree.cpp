/*
 * Drives the category editor dialog and the tree loader against a seeded category table. The tests
 * check how codes nest in two-character levels, which code the editor proposes for a new child or
 * sibling, and how saving, renaming, deleting and Escape behave. They also check what a picking
 * dialog hands back. Each test seeds rows with addRows, opens the dialog and moves the selection
 * with keyTo as a keyboard user would. It then presses buttons by object name and reads back the
 * recorded messages and the table through codes.
 */
#include "customers/categoryeditor.h"
#include "customers/categorytree.h"
#include "editorfixture.h"
#include "support/fakeseams.h"
#include "support/screentest.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace {
// Shared by every dialog and loader call; the root node shows kRoot and carries an empty code,
// which is why keyTo with an empty code lands on it.
const QString kTable = QStringLiteral("Dict_Cust_Category");
const QString kRoot = QStringLiteral("客户分类");

// "code:name:user" rows; user defaults to 张三.
void addRows(Database &db, const QStringList &rows)
{
    for (const QString &r : rows) {
        const QStringList p = r.split(u':');
        QVERIFY2(db.exec("INSERT INTO Dict_Cust_Category (Code, Name, username) VALUES (?, ?, ?)",
                         {p.value(0), p.value(1, "n" + p.value(0)), p.value(2, "张三")}),
                 qPrintable(db.lastError()));
    }
}

// Depth and text of every node, in display order.
QString shape(QTreeWidget *tree)
{
    QStringList out;
    // The iterator walks items in pre-order, and each item gets one dot per ancestor: a root with
    // child 01 named 甲 gives "客户分类 .01-甲".
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (auto *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out << QStringLiteral("%1%2").arg(QString(depth, u'.'), (*it)->text(0));
    }
    return out.join(u' ');
}

QStringList codes(Database &db)
{
    QStringList out;
    // Ordered by Code so comparisons do not depend on the order rows were inserted or deleted.
    for (const auto &r : db.rows("SELECT Code FROM Dict_Cust_Category ORDER BY Code"))
        out << r.value(0).toString();
    return out;
}

QString text(TFrm_Tree &dlg, const char *name)
{
    // Relies on the dialog naming its line edits Edit_Code and Edit_Name.
    return dlg.findChild<QLineEdit *>(name)->text();
}

void click(TFrm_Tree &dlg, const char *name)
{
    auto *b = dlg.findChild<QToolButton *>(name);
    // A disabled button would silently ignore the click, so the helper fails first and names the
    // button.
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Selects the node of a code with the arrow keys, as an operator would without the mouse.
void keyTo(TFrm_Tree &dlg, const QString &code)
{
    QTreeWidget *tree = dlg.tree();
    // Expanding everything and starting on the first top-level item, the root, lets Key_Down reach
    // any node in pre-order. At most 100 presses keep an absent code from looping forever; it then
    // fails at the QCOMPARE.
    tree->setFocus();
    tree->expandAll();
    tree->setCurrentItem(tree->topLevelItem(0));
    for (int i = 0; i < 100 && categoryCode(tree->currentItem()) != code; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(categoryCode(tree->currentItem()), code);
}
} // namespace

class TestCategoryTree : public QObject
{
    Q_OBJECT
private slots:
    void build_data();
    void build();
    void proposal_data();
    void proposal();
    void saveNew_data();
    void saveNew();
    void savedNodeHangsUnderItsParentCode();
    void keyboardSelectionDrivesRenameAndDelete();
    void renameRefusals();
    void escapeAsksBeforeDroppingInput_data();
    void escapeAsksBeforeDroppingInput();
    void deleteRules();
    void pick_data();
    void pick();
};

void TestCategoryTree::build_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("allCategories");
    QTest::addColumn<QString>("expected");
    // Rows arrive out of code order and still land under the code two characters shorter.
    QTest::newRow("nesting by code")
        << QStringList{"02:乙", "0101:甲一", "01:甲", "010101:甲一一"} << true
        << "客户分类 .01-甲 ..0101-甲一 ...010101-甲一一 .02-乙";
    // A three-character code fits no level, so the loader drops it instead of failing.
    QTest::newRow("odd code left out")
        << QStringList{"01:甲", "123:坏"} << true << "客户分类 .01-甲";
    QTest::newRow("seven levels at their level")
        << QStringList{"01",         "0101",         "010101",        "01010101",
                       "0101010101", "010101010101", "01010101010101"}
        << true
        << "客户分类 .01-n01 ..0101-n0101 ...010101-n010101 ....01010101-n01010101 "
           ".....0101010101-n0101010101 ......010101010101-n010101010101 "
           ".......01010101010101-n01010101010101";
    // Code order puts 0301 after 02; it must not hang under 02 for that.
    QTest::newRow("missing parent hangs under the root")
        << QStringList{"01", "02", "0301", "030101"} << true
        << "客户分类 .01-n01 .02-n02 .0301-n0301 ..030101-n030101";
    QTest::newRow("blanks trimmed") << QStringList{" 01 : 甲 "} << true << "客户分类 .01-甲";
    // Without right 12 only the operator's own rows load: 01 and 0201 belong to someone else. 0101
    // therefore hangs straight under the root.
    QTest::newRow("own rows only without right 12")
        << QStringList{"01:甲:李四", "0101:甲一", "02:乙", "0201:乙一:李四"} << false
        << "客户分类 .0101-甲一 .02-乙";
    QTest::newRow("every row with right 12")
        << QStringList{"01:甲:李四", "02:乙"} << true << "客户分类 .01-甲 .02-乙";
}

void TestCategoryTree::build()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, allCategories);
    QFETCH(QString, expected);
    K7_EDITOR_FIXTURE(f, allCategories);
    addRows(f.db(), rows);
    QTreeWidget tree;
    QVERIFY(LoadCategoryTree(*f.data, &tree, kTable, kRoot));
    QCOMPARE(shape(&tree), expected);
    QVERIFY(tree.topLevelItem(0)->isExpanded());
}

// An empty selection means the root. Child rows press Btn_Add, and sibling rows trigger the
// N_AddSibling action. An empty message means the proposal must be accepted silently.
void TestCategoryTree::proposal_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("child");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString full = "该节点的下级编码已用到99,不能再新增下级节点!";
    QTest::newRow("empty table") << QStringList{} << "" << true << "01"
                                 << "";
    QTest::newRow("first child") << QStringList{"01", "02"} << "01" << true << "0101"
                                 << "";
    // The proposal is one past the highest code on the target level, kept two digits wide. Under
    // 01 with 0101, 0102 and 0107 this gives 0108; the grandchild 010701 is not on that level and
    // does not count.
    QTest::newRow("after last child")
        << QStringList{"01", "0101", "0102", "0107", "010701"} << "01" << true << "0108"
        << "";
    QTest::newRow("top level from the root") << QStringList{"01", "02"} << "" << true << "03"
                                             << "";
    // The sibling of 0103 is one past 0105, the highest under 01, and the codes under 02 play no
    // part.
    QTest::newRow("sibling stays under its parent")
        << QStringList{"01", "0101", "0102", "0103", "0104", "0105", "02", "0201"} << "0103"
        << false << "0106"
        << "";
    QTest::newRow("top-level sibling") << QStringList{"01", "02", "0101"} << "01" << false << "03"
                                       << "";
    QTest::newRow("leading zeros kept") << QStringList{"00", "0001"} << "00" << true << "0002"
                                        << "";
    // 0199 fills the level; one more would carry into 0200, a code under another parent. The
    // editor refuses and leaves the selected code in the box.
    QTest::newRow("full level refused, not 0200")
        << QStringList{"01", "0199", "02"} << "01" << true << "01" << full;
    QTest::newRow("full sibling level refused")
        << QStringList{"01", "0199"} << "0199" << false << "0199"
        << "该级编码已用到99,不能再新增同级节点!";
}

void TestCategoryTree::proposal()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);
    QFETCH(bool, child);
    QFETCH(QString, code);
    QFETCH(QString, message);
    K7_EDITOR_FIXTURE(f);
    addRows(f.db(), rows);
    FakeSeams seams;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.show();
    keyTo(dlg, selected);
    // Kept to show that a refused proposal leaves the name box untouched.
    const QString nameBefore = text(dlg, "Edit_Name");
    if (child)
        click(dlg, "Btn_Add");
    else
        dlg.findChild<QAction *>("N_AddSibling")->trigger();
    QCOMPARE(text(dlg, "Edit_Code"), code);
    QCOMPARE(seams.lastText(), message);
    // A refusal leaves the dialog browsing, with no input state entered.
    if (!message.isEmpty()) {
        QCOMPARE(dlg.state(), TFrm_Tree::State::Browsing);
        QCOMPARE(text(dlg, "Edit_Name"), nameBefore);
        return;
    }
    QCOMPARE(dlg.state(), child ? TFrm_Tree::State::AddingChild : TFrm_Tree::State::AddingSibling);
    // The name box is emptied for a new name, except when the very first category starts.
    QCOMPARE(text(dlg, "Edit_Name"), rows.isEmpty() ? nameBefore : QString());
    // While adding, Add is disabled and Save enabled, so a second proposal cannot start over an
    // unsaved one.
    QVERIFY(!dlg.findChild<QToolButton *>("Btn_Add")->isEnabled());
    QVERIFY(dlg.findChild<QToolButton *>("Btn_Save")->isEnabled());
}

void TestCategoryTree::saveNew_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // Each row types its code over the proposal 0102 under 01. 03 is accepted because a
    // two-character code's parent is the root.
    QTest::newRow("saved") << "0102"
                           << "";
    QTest::newRow("first top level typed") << "03"
                                           << "";
    // A code must have even length and digits only. Blanks trim to an empty code, which fails the
    // length rule rather than the digit rule.
    QTest::newRow("odd length") << "012"
                                << "编码规则出错!";
    QTest::newRow("not digits") << "01A2"
                                << "编码必须是数字!";
    QTest::newRow("empty") << "  "
                           << "编码规则出错!";
    QTest::newRow("taken") << "0101"
                           << "编码重复!,不能保存!";
    // 0201 has the right shape, but its parent 02 is not in the table.
    QTest::newRow("no parent") << "0201"
                               << "编码错误,父节点不存在!";
}

void TestCategoryTree::saveNew()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    K7_EDITOR_FIXTURE(f);
    // Both seed rows belong to another operator, yet right 12 is on, so they show. The saved row's
    // owner is then checked to be the operator who adds.
    addRows(f.db(), {"01:甲:李四", "0101:甲一:李四"});
    FakeSeams seams;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.show();
    // The focus checks below only work when the dialog is the active window.
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    keyTo(dlg, "01");
    click(dlg, "Btn_Add");
    dlg.findChild<QLineEdit *>("Edit_Code")->setText(code);
    dlg.findChild<QLineEdit *>("Edit_Name")->setText(" 新类 ");
    click(dlg, "Btn_Save");
    QCOMPARE(seams.lastText(), message);
    // Every refusal keeps the dialog adding, leaves both boxes as typed and writes nothing to the
    // table.
    if (!message.isEmpty()) {
        QCOMPARE(seams.shown.last().icon, Seams::Icon::Information);
        QCOMPARE(dlg.state(), TFrm_Tree::State::AddingChild);
        QCOMPARE(text(dlg, "Edit_Code"), code);
        QCOMPARE(text(dlg, "Edit_Name"), QString(" 新类 "));
        QCOMPARE(codes(f.db()), QStringList({"01", "0101"}));
        // The duplicate refusal is exempt from the focus check; each other refusal must return
        // focus to the code box.
        if (message != "编码重复!,不能保存!")
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("Edit_Code"));
        return;
    }
    QCOMPARE(dlg.state(), TFrm_Tree::State::Browsing);
    const auto row = f.db().rows("SELECT Name, username FROM Dict_Cust_Category WHERE Code = ?",
                                 {code.trimmed()});
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0].value(0).toString(), QString("新类"));
    // The adding operator owns the row, so it shows in his own trees.
    QCOMPARE(row[0].value(1).toString(), QString("张三"));
    // The saved node becomes current. A two-character code hangs under the root, whose code is
    // empty, and a longer one hangs under 01.
    QCOMPARE(categoryCode(dlg.tree()->currentItem()), code);
    QCOMPARE(categoryCode(dlg.tree()->currentItem()->parent()),
             code.size() > 2 ? QString("01") : QString());
}

void TestCategoryTree::savedNodeHangsUnderItsParentCode()
{
    K7_EDITOR_FIXTURE(f);
    addRows(f.db(), {"01", "0101", "02"});
    FakeSeams seams;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.show();
    keyTo(dlg, "01");
    click(dlg, "Btn_Add");
    QCOMPARE(text(dlg, "Edit_Code"), QString("0102"));
    // Typing 0201 over the proposal must place the node under 02, found by its code, not under the
    // selected 01.
    dlg.findChild<QLineEdit *>("Edit_Code")->setText("0201");
    click(dlg, "Btn_Save");
    QTreeWidgetItem *saved = findCategoryNode(dlg.tree(), "0201");
    QVERIFY(saved);
    QCOMPARE(categoryCode(saved->parent()), QString("02"));
    // Saved and selected: the next child goes under it, and is drawn there.
    click(dlg, "Btn_Add");
    QCOMPARE(text(dlg, "Edit_Code"), QString("020101"));
    QTest::keyClick(dlg.findChild<QLineEdit *>("Edit_Name"), Qt::Key_Return); // Enter saves
    QVERIFY(findCategoryNode(dlg.tree(), "020101"));
    QCOMPARE(categoryCode(findCategoryNode(dlg.tree(), "020101")->parent()), QString("0201"));
    // Neither save showed a message, though the second ran with the name box emptied by Add.
    QVERIFY(seams.shown.isEmpty());
}

void TestCategoryTree::keyboardSelectionDrivesRenameAndDelete()
{
    K7_EDITOR_FIXTURE(f);
    addRows(f.db(), {"01:甲", "0101:甲一", "02:乙"});
    // A customer filed under 02, to show that deleting the category leaves its customers alone.
    f.db().exec("INSERT INTO Custom (CustCode, Company, Category) VALUES ('K1', 'c', '02')");
    FakeSeams seams;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.show();
    keyTo(dlg, "0101");
    QCOMPARE(text(dlg, "Edit_Code"), QString("0101"));
    QCOMPARE(text(dlg, "Edit_Name"), QString("甲一"));
    QVERIFY(dlg.findChild<QAction *>("N_AddSibling")->isEnabled());

    // A proposal abandoned with Cancel leaves its code in the box; renaming still renames
    // the selected node.
    click(dlg, "Btn_Add");
    click(dlg, "Btn_Cancel");
    QCOMPARE(text(dlg, "Edit_Code"), QString("010101"));
    // Edit reloads the selected node's code in place of the abandoned proposal and locks the code
    // box, so only the name can change.
    click(dlg, "Btn_Edit");
    QCOMPARE(text(dlg, "Edit_Code"), QString("0101"));
    QVERIFY(!dlg.findChild<QLineEdit *>("Edit_Code")->isEnabled());
    dlg.findChild<QLineEdit *>("Edit_Name")->setText(" 甲壹 ");
    // The name is saved trimmed, only on 0101; its parent 01 keeps its name and the tree text
    // updates at once.
    click(dlg, "Btn_Save");
    QCOMPARE(f.db().value("SELECT Name FROM Dict_Cust_Category WHERE Code = '0101'").toString(),
             QString("甲壹"));
    QCOMPARE(f.db().value("SELECT Name FROM Dict_Cust_Category WHERE Code = '01'").toString(),
             QString("甲"));
    QCOMPARE(dlg.tree()->currentItem()->text(0), QString("0101-甲壹"));

    keyTo(dlg, "02");
    // No answer is queued, and the confirmation still lets the delete go ahead on the childless
    // 02.
    click(dlg, "Btn_Del");
    QCOMPARE(seams.lastText(), QString("你真的要删除所选择的目录吗？"));
    QCOMPARE(codes(f.db()), QStringList({"01", "0101"}));
    QVERIFY(!findCategoryNode(dlg.tree(), "02"));
    // Customers filed under it keep their code.
    QCOMPARE(f.db().value("SELECT Category FROM Custom WHERE CustCode = 'K1'").toString(),
             QString("02"));
}

void TestCategoryTree::escapeAsksBeforeDroppingInput_data()
{
    // answer is the reply queued for the save question, with 0 queuing none. asked says whether
    // that question must appear, open whether the dialog stays visible, and stored the codes left
    // in the table.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("stored");
    const QStringList before{"01", "0101"};
    QTest::newRow("typed, 取消 stays") << "Btn_Add"
                                       << "新类" << int(Seams::Cancel) << true << true << before;
    QTest::newRow("typed, 否 drops") << "Btn_Add"
                                     << "新类" << int(Seams::No) << true << false << before;
    // Yes saves the proposed 0102 and closes.
    QTest::newRow("typed, 是 saves")
        << "Btn_Add"
        << "新类" << int(Seams::Yes) << true << false << QStringList{"01", "0101", "0102"};
    // An empty name on a new node, or a rename typed back to the old name, counts as no change, so
    // Escape closes without asking.
    QTest::newRow("nothing typed") << "Btn_Add"
                                   << "" << 0 << false << false << before;
    QTest::newRow("rename typed, 取消 stays")
        << "Btn_Edit"
        << "乙" << int(Seams::Cancel) << true << true << before;
    QTest::newRow("rename unchanged") << "Btn_Edit"
                                      << "甲" << 0 << false << false << before;
}

void TestCategoryTree::escapeAsksBeforeDroppingInput()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, open);
    QFETCH(QStringList, stored);
    K7_EDITOR_FIXTURE(f);
    addRows(f.db(), {"01:甲:李四", "0101:甲一:李四"});
    FakeSeams seams;
    // Rows that expect no question queue no answer, so an unexpected question would find none
    // waiting.
    if (answer)
        seams.answers << answer;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    keyTo(dlg, "01");
    click(dlg, qPrintable(button));
    auto *nameBox = dlg.findChild<QLineEdit *>("Edit_Name");
    // Clearing first makes a rename start from nothing, so typing 甲 back over 甲 counts as
    // unchanged.
    nameBox->clear();
    typeText(nameBox, name);
    QTest::keyClick(nameBox, Qt::Key_Escape);
    QCOMPARE(!seams.shown.isEmpty(), asked);
    if (asked)
        QCOMPARE(seams.shown.first().text, QString("数据已修改，是否保存？"));
    QCOMPARE(dlg.isVisible(), open);
    if (open)
        QCOMPARE(nameBox->text(), name);
    QCOMPARE(codes(f.db()), stored);
}

void TestCategoryTree::renameRefusals()
{
    K7_EDITOR_FIXTURE(f);
    addRows(f.db(), {"01:甲", "02:乙"});
    FakeSeams seams;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.show();
    // The root has no sibling and no row to rename. Edit still opens, and only Save refuses,
    // keeping the dialog in Renaming until Cancel.
    keyTo(dlg, "");
    QCOMPARE(text(dlg, "Edit_Name"), kRoot);
    QVERIFY(!dlg.findChild<QAction *>("N_AddSibling")->isEnabled());
    click(dlg, "Btn_Edit");
    click(dlg, "Btn_Save");
    QCOMPARE(seams.lastText(), QString("请点击取消按钮再重新选择一个节点进行编辑!"));
    QCOMPARE(dlg.state(), TFrm_Tree::State::Renaming);
    click(dlg, "Btn_Cancel");

    keyTo(dlg, "02");
    click(dlg, "Btn_Edit");
    f.db().exec("DELETE FROM Dict_Cust_Category WHERE Code = '02'"); // another workstation
    dlg.findChild<QLineEdit *>("Edit_Name")->setText("丙");
    click(dlg, "Btn_Save");
    // The row deleted under the open rename is reported, not recreated: the typed name stays and
    // the table keeps only 01.
    QCOMPARE(seams.lastText(),
             QString("您选择的节点不存在,请点击取消按钮再重新选择一个节点进行编辑!"));
    QCOMPARE(seams.shown.last().icon, Seams::Icon::Question);
    QCOMPARE(text(dlg, "Edit_Name"), QString("丙"));
    QCOMPARE(codes(f.db()), QStringList({"01"}));
}

void TestCategoryTree::deleteRules()
{
    // Without right 12 the child 0101 of 李四 is not in the tree, yet 01 still has it.
    K7_EDITOR_FIXTURE(f, false);
    addRows(f.db(), {"01:甲", "0101:甲一:李四", "02:乙", "0201:乙一"});
    FakeSeams seams;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.show();
    const QString refused = "不能删除有子目录的目录，请先删除子目录！";
    // 02 has a visible child 0201, so deletion is refused.
    keyTo(dlg, "02");
    click(dlg, "Btn_Del");
    QCOMPARE(seams.lastText(), refused);
    keyTo(dlg, "01");
    // 01 shows no children, yet deletion is still refused. The child check therefore reads the
    // table, not the tree.
    QCOMPARE(dlg.tree()->currentItem()->childCount(), 0);
    click(dlg, "Btn_Del");
    QCOMPARE(seams.lastText(), refused);
    keyTo(dlg, "0201");
    // Cancel to the confirmation keeps the leaf 0201 in both table and tree.
    seams.answers << Seams::Cancel;
    click(dlg, "Btn_Del");
    QCOMPARE(codes(f.db()), QStringList({"01", "0101", "02", "0201"}));
    QVERIFY(findCategoryNode(dlg.tree(), "0201"));
}

void TestCategoryTree::pick_data()
{
    // Purposes 1 and 2 pick, by Btn_Select or by double-click; purpose 0 is plain maintenance,
    // where a double-click picks nothing. Picking the root hands back an empty code with the root
    // caption.
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("customer editor") << 1 << "0101" << false << "0101"
                                     << "甲一";
    QTest::newRow("search by double-click") << 2 << "01" << true << "01"
                                            << "甲";
    QTest::newRow("root") << 1 << "" << false << "" << kRoot;
    QTest::newRow("maintenance hands nothing back") << 0 << "01" << true << ""
                                                    << "";
}

void TestCategoryTree::pick()
{
    QFETCH(int, purpose);
    QFETCH(QString, select);
    QFETCH(bool, doubleClick);
    QFETCH(QString, code);
    QFETCH(QString, name);
    K7_EDITOR_FIXTURE(f);
    addRows(f.db(), {"01:甲", "0101:甲一"});
    FakeSeams seams;
    TFrm_Tree dlg(*f.data, kTable, kRoot);
    dlg.setPurpose(TFrm_Tree::Purpose(purpose));
    dlg.show();
    QSignalSpy spy(&dlg, &TFrm_Tree::picked);
    keyTo(dlg, select);
    if (doubleClick) {
        QTreeWidget *tree = dlg.tree();
        const QRect r = tree->visualItemRect(tree->currentItem());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    } else {
        click(dlg, "Btn_Select");
    }
    // In maintenance no picked signal is sent and the dialog stays open.
    if (purpose == 0) {
        QCOMPARE(spy.count(), 0);
        QVERIFY(dlg.isVisible());
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][0].toString(), code);
    QCOMPARE(spy[0][1].toString(), name);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The pick is written to the ini file, where a later picker reads it to choose its starting
    // node.
    QCOMPARE(f.data->ini().value("login", "Catecode"), code);
    QCOMPARE(f.data->ini().value("LOGIN", "category"), name);

    // The next picker starts on the category chosen last.
    TFrm_Tree again(*f.data, kTable, kRoot);
    again.setPurpose(TFrm_Tree::Purpose(purpose));
    QCOMPARE(categoryCode(again.tree()->currentItem()), code);
}

QTEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
