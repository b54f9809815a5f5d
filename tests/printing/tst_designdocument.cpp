/*
 * Tests the report designer's document model and the designer window built on it. Most tests build
 * a DesignDocument from sample(), make one edit through its calls, and compare the template
 * written by xml() before the edit, after it, after undo and after redo. Because the whole
 * template is compared as bytes, an edit that leaves any other field changed fails the test.
 * Ref{band, object} indexes a band in template order and an object within that band. The window
 * tests run TFrm_Designer over a Report in a temporary directory, and FakeSeams supplies its
 * answers and file names, which must be queued before the call that asks for them.
 */
#include "printing/designdocument.h"
#include "printing/designerwindow.h"
#include "printing/designitem.h"
#include "printing/report.h"
#include "printing/reportdata.h"
#include "printing/reportrenderer.h"
#include "printing/templatexml.h"
#include "support/fakeseams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

// The designer's document without a window: every edit undoes and redoes exactly, objects stay
// on the page, closing a changed report asks first.

namespace {

using Ref = DesignDocument::Ref;

// A text object whose name and text are both the given string. Every other field keeps its
// default, and editsUndoAndRedo relies on that when it expects the default alignment.
ReportObject text(const QString &name, const QRectF &rect)
{
    ReportObject o;
    o.name = name;
    o.text = name;
    o.rect = rect;
    return o;
}

// A4 portrait with 10 mm margins (190 mm printable): a 30 mm header with two texts and a
// 10 mm master band with one.
ReportTemplate sample()
{
    // Band 0 is the page header, with A at (10,5) sized 40×6 and B at (60,12) sized 20×8. Band 1
    // is the 10 mm master band over dataset "S", holding C. The tests below derive their expected
    // rectangles from these numbers.
    ReportTemplate t;
    t.bands << ReportBand{ReportBand::Type::PageHeader,
                          "PageHeader1",
                          30,
                          {},
                          false,
                          {text("A", QRectF(10, 5, 40, 6)), text("B", QRectF(60, 12, 20, 8))}}
            << ReportBand{ReportBand::Type::MasterData,    "MasterData1", 10, "S", false,
                          {text("C", QRectF(0, 0, 30, 6))}};
    return t;
}

// The serialized template is the equality the tests use: equal bytes mean that every saved field
// is equal.
QByteArray xml(const ReportTemplate &t)
{
    return TemplateXml::write(t);
}

} // namespace

// Each slot with a _data partner runs once per row that the partner adds.
class TestDesignDocument : public QObject
{
    Q_OBJECT
private slots:
    void editsUndoAndRedo_data();
    void editsUndoAndRedo();
    void printedPropertiesUndoRedoAndSave_data();
    void printedPropertiesUndoRedoAndSave();
    void namesStayUnique();
    void typedPropertyIsOneStep();
    void addedGroupGroupsTheRows();
    void keptOnThePage_data();
    void keptOnThePage();
    void snapsToTheGrid();
    void pasteAndDuplicate();
    void closingAsksWhenChanged_data();
    void closingAsksWhenChanged();
    void designerWindowUndoesAndAsks();
    void typingIsOneStep_data();
    void typingIsOneStep();
    void designerPanelSetsPrintedProperties();
    void designerMovesObjectsToAnotherBand();
    void designerAddsPicturesBarcodesAndRectangles();
    void ctrlSSavesTheDesign();
};

void TestDesignDocument::editsUndoAndRedo_data()
{
    QTest::addColumn<QString>("step");
    // An empty name means the step removes both objects, so the test checks only that band 0 is
    // empty.
    QTest::addColumn<QString>("object"); // which object to look at afterwards
    QTest::addColumn<QRectF>("rect");    // its rectangle after the step
    QTest::newRow("move") << "move"
                          << "A" << QRectF(15, 7, 40, 6);
    QTest::newRow("resize") << "resize"
                            << "A" << QRectF(10, 5, 50, 10);
    // B's right edge moves to A's right edge, which is 10+40=50. B is 20 wide, so its left edge
    // becomes 30.
    QTest::newRow("align right edges") << "alignRight"
                                       << "B" << QRectF(30, 12, 20, 8);
    // A's bottom is 5+6=11, and B is 8 high, so its top becomes 3.
    QTest::newRow("align bottoms") << "alignBottom"
                                   << "B" << QRectF(60, 3, 20, 8);
    QTest::newRow("same width") << "sameWidth"
                                << "B" << QRectF(60, 12, 40, 8);
    QTest::newRow("same height") << "sameHeight"
                                 << "B" << QRectF(60, 12, 20, 6);
    QTest::newRow("italic keeps the rest") << "italic"
                                           << "A" << QRectF(10, 5, 40, 6);
    QTest::newRow("remove") << "remove"
                            << "" << QRectF();
    // Band 1 is 10 mm high and B's bottom would sit at 12+8=20, so B is pushed up to y=10−8=2. It
    // keeps x=60 and is placed after C.
    QTest::newRow("move to another band") << "toBand"
                                          << "B" << QRectF(60, 2, 20, 8);
}

void TestDesignDocument::editsUndoAndRedo()
{
    QFETCH(QString, step);
    QFETCH(QString, object);
    QFETCH(QRectF, rect);
    DesignDocument doc(sample());
    const QByteArray before = xml(doc.tpl());
    int changes = 0;
    // Counts changed signals. The edit emits one, and undo and redo emit one each, which gives the
    // 3 checked at the end.
    connect(&doc, &DesignDocument::changed, this, [&] { ++changes; });
    // A and B are the first and second objects of the page header.
    const Ref a{0, 0}, b{0, 1};
    if (step == "move")
        QVERIFY(doc.move({a}, QPointF(5, 2)));
    else if (step == "resize")
        doc.setRect(a, QRectF(10, 5, 50, 10));
    else if (step == "alignRight")
        doc.align({a, b}, DesignDocument::Edge::Right);
    else if (step == "alignBottom")
        doc.align({a, b}, DesignDocument::Edge::Bottom);
    else if (step == "sameWidth")
        doc.sameSize({a, b}, true, false);
    else if (step == "sameHeight")
        doc.sameSize({a, b}, false, true);
    else if (step == "italic") {
        ReportObject o = *doc.object(a);
        o.italic = true;
        // The last argument is the undo step's label. Only the italic flag differs from the stored
        // object, so the rectangle must stay the same.
        doc.setObject(a, o, QStringLiteral("斜体"));
    } else if (step == "remove")
        doc.remove({a, b});
    else if (step == "toBand")
        QCOMPARE(doc.moveToBand(b, 1), (Ref{1, 1}));
    QVERIFY(doc.isModified());
    // Exactly one signal per edit. This holds even for align and sameSize, which touch two
    // objects.
    QCOMPARE(changes, 1);
    const QByteArray after = xml(doc.tpl());
    QVERIFY(after != before);
    const ReportObject *o = nullptr;
    // The object is found by name rather than by Ref, because moveToBand changes B's Ref.
    for (const ReportBand &band : doc.tpl().bands)
        for (const ReportObject &each : band.objects)
            if (each.name == object)
                o = &each;
    if (object.isEmpty()) {
        QCOMPARE(doc.tpl().bands[0].objects.size(), 0);
    } else {
        QVERIFY(o);
        QCOMPARE(o->rect, rect);
        // The other settings stay as they were.
        QCOMPARE(o->align, Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(o->italic, step == "italic");
    }
    // Undo must give back the exact bytes and must also clear the modified flag, so the undo
    // stack's clean state is what decides isModified.
    doc.undoStack()->undo();
    QCOMPARE(xml(doc.tpl()), before);
    QVERIFY(!doc.isModified());
    doc.undoStack()->redo();
    QCOMPARE(xml(doc.tpl()), after);
    QCOMPARE(changes, 3);
}

// One row per setter of the document whose value reaches the printed output. Each row is passed to
// the test as an int.
enum class Property {
    Name,
    Format,
    Fill,
    Borders,
    LineWidth,
    Barcode,
    Condition,
    NewPage,
    Columns
};

void TestDesignDocument::printedPropertiesUndoRedoAndSave_data()
{
    QTest::addColumn<int>("property");
    QTest::newRow("name") << int(Property::Name);
    QTest::newRow("display format") << int(Property::Format);
    QTest::newRow("fill") << int(Property::Fill);
    QTest::newRow("one-side borders") << int(Property::Borders);
    QTest::newRow("line width") << int(Property::LineWidth);
    QTest::newRow("bar-code type") << int(Property::Barcode);
    QTest::newRow("group condition") << int(Property::Condition);
    QTest::newRow("new page after each row") << int(Property::NewPage);
    QTest::newRow("columns and their width") << int(Property::Columns);
}

// Each property the engine prints: set, undone, redone, saved and read back.
void TestDesignDocument::printedPropertiesUndoRedoAndSave()
{
    QFETCH(int, property);
    ReportTemplate t = sample();
    // A group header is inserted at index 1, so the master band moves to index 2. The Condition,
    // NewPage and Columns rows use those indexes.
    t.bands.insert(1, ReportBand{ReportBand::Type::GroupHeader, "GroupHeader1", 8, {}, false, {}});
    if (Property(property) == Property::Barcode)
        t.bands[0].objects[0].kind = ReportObject::Kind::Barcode;
    DesignDocument doc(t);
    const Ref a{0, 0};
    const auto set = [&] {
        switch (Property(property)) {
        case Property::Name:
            QVERIFY(doc.rename(a, QStringLiteral("Memo_Title")));
            break;
        case Property::Format:
            doc.setFormat(a, QStringLiteral("#,##0.00"));
            break;
        case Property::Fill:
            doc.setFill(a, QColor(255, 238, 200));
            break;
        case Property::Borders:
            doc.setBorders(a, ReportObject::Left | ReportObject::Bottom);
            break;
        case Property::LineWidth:
            doc.setLineWidth(a, 0.8);
            break;
        case Property::Barcode:
            doc.setBarcode(a, ReportObject::Barcode::Ean13);
            break;
        case Property::Condition:
            doc.setGroupCondition(1, QStringLiteral("[S.\"Product\"]"));
            break;
        case Property::NewPage:
            doc.setNewPageAfterRow(2, true);
            break;
        case Property::Columns:
            // Two columns of 95 mm fill the 190 mm printable width.
            doc.setColumns(2, 95);
            break;
        }
    };
    // Tells whether a template carries the value that set() writes. It is checked on the live
    // template, the redone template and the template read back from XML.
    const auto holds = [&](const ReportTemplate &x) {
        const ReportObject &o = x.bands[0].objects[0];
        switch (Property(property)) {
        case Property::Name:
            return o.name == QLatin1String("Memo_Title");
        case Property::Format:
            return o.format == QLatin1String("#,##0.00");
        case Property::Fill:
            return o.fill == QColor(255, 238, 200);
        case Property::Borders:
            // Choosing single sides must leave the full frame off. Otherwise the frame would hide
            // which sides were chosen.
            return !o.frame && o.sides() == (ReportObject::Left | ReportObject::Bottom);
        case Property::LineWidth:
            return qFuzzyCompare(o.lineWidth, 0.8);
        case Property::Barcode:
            return o.barcode == ReportObject::Barcode::Ean13;
        case Property::Condition:
            return x.bands[1].condition == QLatin1String("[S.\"Product\"]");
        case Property::NewPage:
            return x.bands[2].newPageAfterRow;
        case Property::Columns:
            return x.page.columns == 2 && qFuzzyCompare(x.page.columnWidth, 95.0);
        }
        return false;
    };
    const QByteArray before = xml(doc.tpl());
    // The value must not already hold beforehand, otherwise set() would show no change.
    QVERIFY(!holds(doc.tpl()));
    set();
    QVERIFY(holds(doc.tpl()));
    // Every setter is exactly one undo step.
    QCOMPARE(doc.undoStack()->count(), 1);
    const QByteArray after = xml(doc.tpl());
    doc.undoStack()->undo();
    QCOMPARE(xml(doc.tpl()), before);
    doc.undoStack()->redo();
    QCOMPARE(xml(doc.tpl()), after);
    ReportTemplate reread;
    // Reading the saved bytes back proves that the property survives the XML round trip, not only
    // the undo stack.
    QVERIFY(TemplateXml::read(after, &reread));
    QVERIFY(holds(reread));
}

void TestDesignDocument::namesStayUnique()
{
    DesignDocument doc(sample());
    // "b" clashes with B even though the case differs, and a blank name is refused. Neither
    // refusal leaves the name changed or adds an undo step.
    QVERIFY(!doc.rename(Ref{0, 0}, QStringLiteral("b")));
    QVERIFY(!doc.rename(Ref{0, 0}, QStringLiteral("  ")));
    QCOMPARE(doc.tpl().bands[0].objects[0].name, QStringLiteral("A"));
    QCOMPARE(doc.undoStack()->count(), 0);
    // Its own name in another case is no clash.
    QVERIFY(doc.rename(Ref{0, 0}, QStringLiteral("a")));
    QCOMPARE(doc.tpl().bands[0].objects[0].name, QStringLiteral("a"));
}

// Typing a format key by key is one step; another box or object starts a new one.
void TestDesignDocument::typedPropertyIsOneStep()
{
    DesignDocument doc(sample());
    // Six successive values for the same object and the same property merge into one step.
    for (const char *typed : {"#", "#,", "#,#", "#,##0", "#,##0.", "#,##0.00"})
        doc.setFormat(Ref{0, 0}, QLatin1String(typed));
    QCOMPARE(doc.undoStack()->count(), 1);
    // A new object starts a new step (2). The first line width is another step (3), and 0.35
    // merges into it.
    doc.setFormat(Ref{0, 1}, QStringLiteral("0.0"));
    doc.setLineWidth(Ref{0, 1}, 0.3);
    doc.setLineWidth(Ref{0, 1}, 0.35);
    QCOMPARE(doc.undoStack()->count(), 3);
    doc.undoStack()->undo();
    doc.undoStack()->undo();
    doc.undoStack()->undo();
    // Three undos step back past the merged format step, so A's format is empty again.
    QCOMPARE(doc.tpl().bands[0].objects[0].format, QString());
}

// A group added in the designer over a field starts a group at each change of the field.
void TestDesignDocument::addedGroupGroupsTheRows()
{
    ReportTemplate t;
    ReportObject product = text("Product", QRectF(0, 0, 40, 6));
    product.text = QStringLiteral("[S.\"Product\"]");
    t.bands << ReportBand{ReportBand::Type::MasterData, "MasterData1", 6, "S", false, {product}};
    DesignDocument doc(t);
    // addGroup wraps master band 0 in a header and a footer. It returns the header's index, 0, so
    // the master band moves to 1 and the footer to 2.
    const int header = doc.addGroup(0, QStringLiteral("[S.\"Product\"]"));
    QCOMPARE(header, 0);
    ReportObject caption = text("GroupCaption", QRectF(0, 0, 60, 6));
    caption.text = QStringLiteral("品名：[S.\"Product\"]");
    // edit() takes a label and a function that changes the template, which makes one undoable
    // step. Here it adds the caption to the group header.
    doc.edit(QStringLiteral("新增"), [&](ReportTemplate &x) { x.bands[0].objects << caption; });
    QCOMPARE(doc.tpl().bands.size(), 3);
    QCOMPARE(doc.tpl().bands[2].type, ReportBand::Type::GroupFooter);

    ReportData data;
    data.add("S", ReportData::Table{{"Product"},
                                    {{QStringLiteral("钢材")},
                                     {QStringLiteral("钢材")},
                                     {QStringLiteral("木材")},
                                     {QStringLiteral("木材")},
                                     {QStringLiteral("钢材")}}});
    ReportTemplate saved;
    // Rendering is done from the template read back from XML, so the test covers saving the group
    // as well as building it.
    QVERIFY(TemplateXml::read(xml(doc.tpl()), &saved));
    const ReportDocument out = ReportRenderer(saved, data).run();
    QStringList captions;
    for (const PlacedItem &i : out.pages.value(0).items)
        if (i.name == QLatin1String("GroupCaption"))
            captions << i.text;
    // A new group starts at each change between neighbouring rows. Steel, steel, wood, wood, steel
    // therefore gives three headers: steel, wood, steel.
    QCOMPARE(captions, (QStringList{QStringLiteral("品名：钢材"), QStringLiteral("品名：木材"),
                                    QStringLiteral("品名：钢材")}));
    // The preview's outline lists the groups with their pages.
    QCOMPARE(out.outline, (QList<ReportDocument::OutlineEntry>{{QStringLiteral("钢材"), 0},
                                                               {QStringLiteral("木材"), 0},
                                                               {QStringLiteral("钢材"), 0}}));
}

void TestDesignDocument::keptOnThePage_data()
{
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QRectF>("expected");
    // x=10−123 is clamped to 0.
    QTest::newRow("dragged far left") << QPointF(-123, 0) << QRectF(0, 5, 40, 6);
    // x=510 is clamped to 190−40=150, so the right edge sits on the printable width.
    QTest::newRow("dragged off the right") << QPointF(500, 0) << QRectF(150, 5, 40, 6);
    QTest::newRow("dragged above the band") << QPointF(0, -50) << QRectF(10, 0, 40, 6);
    // y=85 is clamped to the 30 mm band minus the height of 6, which is 24.
    QTest::newRow("dragged below the band") << QPointF(0, 80) << QRectF(10, 24, 40, 6);
    QTest::newRow("inside") << QPointF(3, 3) << QRectF(13, 8, 40, 6);
}

void TestDesignDocument::keptOnThePage()
{
    QFETCH(QPointF, delta);
    QFETCH(QRectF, expected);
    DesignDocument doc(sample());
    doc.move({Ref{0, 0}}, delta);
    QCOMPARE(doc.object(Ref{0, 0})->rect, expected);
    // Too wide for the page: as wide as the printable width.
    QCOMPARE(doc.keptOnPage(0, QRectF(-20, 0, 400, 6)), QRectF(0, 0, 190, 6));
}

void TestDesignDocument::snapsToTheGrid()
{
    DesignDocument doc(sample());
    doc.setGrid(1, true);
    // With a 1 mm grid, (10.4, 5.6) rounds to (10, 6).
    doc.move({Ref{0, 0}}, QPointF(0.4, 0.6));
    QCOMPARE(doc.object(Ref{0, 0})->rect.topLeft(), QPointF(10, 6));
    doc.setGrid(1, false);
    doc.move({Ref{0, 0}}, QPointF(0.3, 0));
    // With snapping off, the move is exact.
    QCOMPARE(doc.object(Ref{0, 0})->rect.topLeft(), QPointF(10.3, 6));
    doc.setGrid(5, true);
    doc.setRect(Ref{0, 1}, QRectF(61, 12, 22, 8));
    // On a 5 mm grid, 61 and 12 snap to 60 and 10, and the size 22 by 8 snaps to 20 by 10.
    QCOMPARE(doc.object(Ref{0, 1})->rect, QRectF(60, 10, 20, 10));
}

void TestDesignDocument::pasteAndDuplicate()
{
    DesignDocument doc(sample());
    const QByteArray copied = doc.copy({Ref{0, 0}, Ref{0, 1}});
    // Pasted objects are appended after C in band 1, so they become objects 1 and 2 there.
    const QList<Ref> pasted = doc.paste(copied, 1);
    QCOMPARE(pasted, (QList<Ref>{Ref{1, 1}, Ref{1, 2}}));
    // Into a 10 mm band: kept inside it, with names of their own.
    const ReportObject *first = doc.object(pasted[0]);
    // A's bottom would be 11 in a 10 mm band, so it moves up to y=4. B likewise ends with its
    // bottom at 10.
    QCOMPARE(first->rect, QRectF(10, 4, 40, 6));
    QCOMPARE(doc.object(pasted[1])->rect.bottom(), 10.0);
    QStringList names;
    for (const ReportBand &b : doc.tpl().bands)
        for (const ReportObject &o : b.objects)
            names << o.name;
    names.removeDuplicates();
    // A, B, C and the two pasted objects all have different names. The pasted text stays "A", so
    // only the name is changed.
    QCOMPARE(names.size(), 5);
    QCOMPARE(first->text, QStringLiteral("A"));
    // A duplicate sits beside its original, not on it.
    const QList<Ref> twin = doc.duplicate({Ref{0, 0}});
    QCOMPARE(twin.size(), 1);
    // The duplicate is offset by 2 mm each way from (10,5).
    QCOMPARE(doc.object(twin[0])->rect, QRectF(12, 7, 40, 6));
    // Copying adds no step. The paste and the duplicate each add one step.
    QCOMPARE(doc.undoStack()->count(), 2);
    // Bytes that do not parse as a template paste nothing and add no step.
    QVERIFY(doc.paste("not a template", 0).isEmpty());
    QCOMPARE(doc.undoStack()->count(), 2);
}

void TestDesignDocument::closingAsksWhenChanged_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    // Columns: whether an edit is made, the answer to the question, what the save callback
    // returns, whether mayClose allows closing, and whether save was called.
    QTest::newRow("unchanged: no question") << false << 0 << true << true << false;
    QTest::newRow("是 saves") << true << int(Seams::Yes) << true << true << true;
    // A save that fails keeps the report open, even though the answer was yes.
    QTest::newRow("是, saving fails: stays") << true << int(Seams::Yes) << false << false << true;
    QTest::newRow("否 closes unsaved") << true << int(Seams::No) << true << true << false;
    QTest::newRow("取消 stays") << true << int(Seams::Cancel) << true << false << false;
}

void TestDesignDocument::closingAsksWhenChanged()
{
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, saveWorks);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    FakeSeams seams;
    seams.answers << answer;
    DesignDocument doc(sample());
    if (changed)
        doc.move({Ref{0, 0}}, QPointF(1, 0));
    bool saveCalled = false;
    // mayClose asks only when the document is modified. It calls the save callback only on a yes
    // answer, and it returns false on cancel or when saving fails.
    QCOMPARE(doc.mayClose(nullptr,
                          [&] {
                              saveCalled = true;
                              return saveWorks;
                          }),
             closes);
    QCOMPARE(saveCalled, saved);
    QCOMPARE(seams.shown.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(seams.shown[0].text, QStringLiteral("报表已修改，是否保存？"));
        QCOMPARE(seams.shown[0].buttons, int(Seams::Yes | Seams::No | Seams::Cancel));
    }
}

// The window records its edits in the document: undo brings the template back, a dragged
// object stays on the page, and closing with changes asks.
void TestDesignDocument::designerWindowUndoesAndAsks()
{
    QTemporaryDir dir;
    Report report("r", dir.filePath("r.fr3"), QStringLiteral("报表"));
    report.tpl() = sample();
    FakeSeams seams;
    TFrm_Designer w(report);
    const QByteArray before = xml(w.designed());
    DesignItem *a = w.items().first();
    // setPos plays the part of a drag and goes through the same clamping as move, so x=−113 ends
    // up at 0.
    a->setPos(-113, 5); // as a drag would
    QCOMPARE(a->object().rect.topLeft(), QPointF(0, 5));
    w.select(a);
    w.nudge(QPointF(2, 0));
    // The nudge goes through the selected item and adds 2 mm to its left edge.
    QCOMPARE(w.items().first()->object().rect.left(), 2.0);
    w.deleteSelected();
    QCOMPARE(w.designed().bands[0].objects.size(), 1);
    w.undo();
    QCOMPARE(w.designed().bands[0].objects.size(), 2);
    // Two more undos remove the nudge and the drag. Every window edit, including the drag, is one
    // step on the document's stack.
    w.undo();
    w.undo();
    QCOMPARE(xml(w.designed()), before);
    w.redo();
    QVERIFY(xml(w.designed()) != before);
    seams.answers << Seams::Cancel;
    w.show();
    // K7_DESIGNER_SHOT keeps a picture of the window, to look at it.
    if (qEnvironmentVariableIsSet("K7_DESIGNER_SHOT"))
        w.grab().save(qEnvironmentVariable("K7_DESIGNER_SHOT"));
    // The first reject is answered with Cancel, so the window stays open. The next one is answered
    // with No and closes it without writing the file.
    w.reject();
    QVERIFY(w.isVisible());
    QCOMPARE(seams.lastText(), QStringLiteral("报表已修改，是否保存？"));
    seams.answers << Seams::No;
    w.reject();
    QVERIFY(!w.isVisible());
    QVERIFY(!QFile::exists(report.file()));
}

// Keys typed into one box of the panel for one object undo together; another box, another
// object, or something done in between starts a new step.
void TestDesignDocument::typingIsOneStep_data()
{
    // Each space-separated step selects the object, focuses the box and types "xy".
    QTest::addColumn<QString>("steps"); // "A:text" types into A's 文本, "A:family", "B:text"
    QTest::addColumn<QStringList>("afterEachUndo"); // A's and B's texts, "A|B"
    QTest::newRow("one box, one object") << "A:text" << QStringList{"A|B"};
    QTest::newRow("then another object") << "A:text B:text" << QStringList{"Axy|B", "A|B"};
    QTest::newRow("then another box") << "A:text A:family" << QStringList{"Axy|B", "A|B"};
    // Returning to the first box after another one starts a new step. This gives three steps, and
    // the first two undos both leave "Axy".
    QTest::newRow("back to the first box")
        << "A:text A:family A:text" << QStringList{"Axy|B", "Axy|B", "A|B"};
}

void TestDesignDocument::typingIsOneStep()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, afterEachUndo);
    QTemporaryDir dir;
    Report report("r", dir.filePath("r.fr3"), QStringLiteral("报表"));
    report.tpl() = sample();
    FakeSeams seams;
    TFrm_Designer w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto texts = [&] {
        const auto &objects = w.designed().bands[0].objects;
        return objects[0].text + u'|' + objects[1].text;
    };
    for (const QString &step : steps.split(u' ')) {
        const int item = step.startsWith(u'A') ? 0 : 1;
        w.select(w.items()[item]);
        // The text box for "text" steps and the family box for every other step.
        QWidget *box = w.findChild<QWidget *>(step.endsWith("text") ? "Edit_Text" : "Edit_Family");
        box->setFocus();
        if (auto *edit = qobject_cast<QPlainTextEdit *>(box))
            edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, "xy");
    }
    for (const QString &expected : afterEachUndo) {
        w.undo();
        QCOMPARE(texts(), expected);
    }
    // No further steps may remain, which proves that each step of a row added exactly one undo
    // entry.
    QVERIFY(!w.document().undoStack()->canUndo());
}

// The panel's boxes for the printed properties: a format typed key by key is one step, a
// taken name is refused with the typed name left in its box, the sides and the fill are
// saved with the report.
void TestDesignDocument::designerPanelSetsPrintedProperties()
{
    QTemporaryDir dir;
    Report report("r", dir.filePath("r.fr3"), QStringLiteral("报表"));
    report.tpl() = sample();
    FakeSeams seams;
    TFrm_Designer w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.select(w.items()[0]);
    auto *format = w.findChild<QComboBox *>("Combo_Format");
    QVERIFY(format && format->isEnabled());
    format->lineEdit()->setFocus();
    // Clearing and then typing the format into the same box counts as the single step that is
    // checked below.
    format->lineEdit()->clear();
    QTest::keyClicks(format->lineEdit(), "#,##0.00");
    QCOMPARE(w.designed().bands[0].objects[0].format, QStringLiteral("#,##0.00"));
    QCOMPARE(w.document().undoStack()->count(), 1);

    auto *name = w.findChild<QLineEdit *>("Edit_Name");
    name->setText(QStringLiteral("B"));
    // setText alone does not emit editingFinished, so it is emitted by hand to commit the name as
    // leaving the box would.
    emit name->editingFinished();
    QVERIFY(seams.lastText().contains(QStringLiteral("已被其他对象使用")));
    // The refused name stays in the box for the user to correct, while the object keeps "A".
    QCOMPARE(name->text(), QStringLiteral("B"));
    QCOMPARE(w.designed().bands[0].objects[0].name, QStringLiteral("A"));
    name->setText(QStringLiteral("Memo_Total"));
    emit name->editingFinished();
    QCOMPARE(w.designed().bands[0].objects[0].name, QStringLiteral("Memo_Total"));

    w.findChild<QCheckBox *>("Check_Left")->setChecked(true);
    w.findChild<QCheckBox *>("Check_Bottom")->setChecked(true);
    auto *fill = w.findChild<QComboBox *>("Combo_Fill");
    fill->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the choice
    // is signalled by hand.
    emit fill->activated(2);
    QVERIFY(w.save());
    ReportTemplate saved;
    QVERIFY(TemplateXml::load(report.file(), &saved));
    const ReportObject &o = saved.bands[0].objects[0];
    QCOMPARE(o.name, QStringLiteral("Memo_Total"));
    QCOMPARE(o.format, QStringLiteral("#,##0.00"));
    QCOMPARE(o.sides(), ReportObject::Left | ReportObject::Bottom);
    QCOMPARE(o.fill, fill->itemData(2).value<QColor>());
    // Undone one by one, back to the report as it was.
    const int steps = w.document().undoStack()->count();
    for (int i = 0; i < steps; ++i)
        w.undo();
    QCOMPARE(xml(w.designed()), xml(sample()));
}

void TestDesignDocument::designerMovesObjectsToAnotherBand()
{
    QTemporaryDir dir;
    Report report("r", dir.filePath("r.fr3"), QStringLiteral("报表"));
    report.tpl() = sample();
    FakeSeams seams;
    TFrm_Designer w(report);
    // C is the only object of band 1. Moving it to band 0 appends it as object 2 there, and the
    // selection follows it.
    w.selectRefs({Ref{1, 0}});
    w.moveSelectedToBand(0);
    QCOMPARE(w.designed().bands[0].objects.size(), 3);
    QCOMPARE(w.designed().bands[1].objects.size(), 0);
    QCOMPARE(w.designed().bands[0].objects[2].name, QStringLiteral("C"));
    QCOMPARE(w.selectedRefs(), (QList<Ref>{Ref{0, 2}}));
    w.undo();
    QCOMPARE(xml(w.designed()), xml(sample()));
}

void TestDesignDocument::designerAddsPicturesBarcodesAndRectangles()
{
    QTemporaryDir dir;
    Report report("r", dir.filePath("r.fr3"), QStringLiteral("报表"));
    report.tpl() = sample();
    FakeSeams seams;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath("logo.png")));
    QFile junk(dir.filePath("junk.png"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    TFrm_Designer w(report);
    w.selectRefs({Ref{0, 0}});
    // The first addPicture is given a real PNG and the second a file that is not an image. The
    // third finds the queue empty, which means nothing was chosen.
    seams.fileNames << dir.filePath("logo.png") << dir.filePath("junk.png");
    QVERIFY(w.addPicture());
    QVERIFY(!w.addPicture());
    // The unreadable file is refused with a message that names its path.
    QCOMPARE(seams.lastText(), QStringLiteral("无法读取图片：") + dir.filePath("junk.png"));
    QVERIFY(!w.addPicture()); // nothing chosen
    // New boxes go into the band of the selected object, so with A selected all three additions
    // land in band 0.
    QVERIFY(w.addBox(ReportObject::Kind::Barcode));
    QVERIFY(w.addBox(ReportObject::Kind::Rect));
    QVERIFY(w.save());
    ReportTemplate saved;
    QVERIFY(TemplateXml::load(report.file(), &saved));
    const QList<ReportObject> &objects = saved.bands[0].objects;
    QCOMPARE(objects.size(), 5);
    QCOMPARE(objects[2].kind, ReportObject::Kind::Picture);
    QImage back;
    QVERIFY(back.loadFromData(objects[2].image)); // kept inside the template
    QCOMPARE(back.size(), red.size());
    // The 40×20 pixel image becomes a 40×20 mm box.
    QCOMPARE(objects[2].rect.size(), QSizeF(40, 20)); // the picture's proportions
    QCOMPARE(objects[3].kind, ReportObject::Kind::Barcode);
    QCOMPARE(objects[3].text, QStringLiteral("[B.\"BillCode\"]"));
    QCOMPARE(objects[4].kind, ReportObject::Kind::Rect);
    // A successful save marks the document unmodified.
    QVERIFY(!w.document().isModified());
}

void TestDesignDocument::ctrlSSavesTheDesign()
{
    QTemporaryDir dir;
    Report report("r", dir.filePath("r.fr3"), QStringLiteral("报表"));
    report.tpl() = sample();
    FakeSeams seams;
    TFrm_Designer w(report);
    w.selectRefs({Ref{0, 0}});
    QVERIFY(w.addBox(ReportObject::Kind::Rect));
    QVERIFY(w.document().isModified());
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The shortcut is sent to whichever widget has focus, or to the window when none does.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_S,
                    Qt::ControlModifier);
    // QTRY_VERIFY polls until the save completes instead of checking once right after the key
    // press.
    QTRY_VERIFY(!w.document().isModified());
    ReportTemplate saved;
    QVERIFY(TemplateXml::load(report.file(), &saved));
    QCOMPARE(saved.bands[0].objects.size(), sample().bands[0].objects.size() + 1);
}

QTEST_MAIN(TestDesignDocument)
#include "tst_designdocument.moc"
