/*
 * Tests the charts opened from the statistics screens' searches. addOffice seeds a known office of
 * customers, bills, quotations, activities and recipients. Each test fills a StatisticsWindow's
 * boxes, runs search, and inspects the TFrm_Chart it opens. The main data-driven test recomputes
 * every chart with its own GROUP BY and compares the figures, the zero months and the top-ranked
 * groups with their remainder. The other tests cover an empty result, the chart button, hover
 * tips, PNG and PDF output, the print preview, and a statement the database rejects. The clock is
 * fixed at 2024-11-15 for each test.
 */
#include "model/clock.h"
#include "statistics/chartoutput.h"
#include "statistics/chartquery.h"
#include "statistics/chartwindow.h"
#include "statistics/statisticsscreens.h"
#include "statistics/statisticswindow.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/tickdateedit.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLineSeries>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used in turn by i % 5: three names, a null bound as SQL NULL, and an empty string. The reference
// SQL merges the last two with COALESCE, and ranked labels that group ChartQuery::kBlank.
const char16_t *const kModes[] = {u"空运", u"海运", u"快递", nullptr, u""};
const char16_t *const kOperators[] = {u"张三", u"李四", u"王五"};

QString custCode(int k)
{
    // Zero-padded to two digits, so custCode(3) is "C03" and LIKE 'C0%' matches C01 to C09 only.
    return QStringLiteral("C%1").arg(k, 2, 10, QChar(u'0'));
}

// Fourteen customers; sixty bills every fifth day of 2024 but none in May, with charges no two
// customers share; a quotation and an activity for every second bill; customer k has k
// recipients.
bool addOffice(Database &db)
{
    // Odd k gets a mobile starting 139, which the mobile criterion then matches; even k gets none.
    for (int k = 5; k <= 14; ++k)
        if (!db.exec("INSERT INTO Custom (CustCode, Company, F_User, Mobile) "
                     "VALUES (?, ?, '张三', ?)",
                     {custCode(k), QStringLiteral("客户%1有限公司").arg(k),
                      k % 2 ? QStringLiteral("13900000%1").arg(k) : QString()}))
            return false;
    // Emptying these tables first means every counted row comes from this function.
    for (const char *t : {"T_SaleDetail", "T_sale", "T_bj", "T_Schedule", "Contact"})
        if (!db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))))
            return false;
    // day is 2024-01-05 plus 5i. For example, i = 23 gives 2024-04-29, i = 24 gives 2024-05-04
    // (skipped), and i = 59 gives 2024-10-26. That leaves 2024-05 as a month with no rows.
    for (int i = 0; i < 60; ++i) {
        const QDate day = QDate(2024, 1, 5).addDays(5 * i);
        if (day.month() == 5)
            continue;
        // Bills cycle through customers C01 to C14.
        const QString cust = custCode(i % 14 + 1);
        // ys grows by 7.5 per bill, and hj adds 20 plus 0, 1.25 or 2.5. For example, i = 2 gives
        // ys 115 and hj 137.5.
        const double ys = 100 + 7.5 * i;
        const QVariant mode =
            kModes[i % 5] ? QVariant(QString::fromUtf16(kModes[i % 5])) : QVariant();
        if (!db.exec("INSERT INTO T_sale (BillCode, CustCode, CustName, SaleDate, yunshu, ys, hj) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {QStringLiteral("B%1").arg(i), cust, cust, day.startOfDay(), mode, ys,
                      ys + 20 + (i % 3) * 1.25}))
            return false;
        // Only even bills get a quotation and an activity.
        if (i % 2 == 1)
            continue;
        if (!db.exec("INSERT INTO T_bj (CustCode, billcode, bjdate, fs) VALUES (?, ?, ?, ?)",
                     {cust, QStringLiteral("Q%1").arg(i), day.startOfDay(), mode}) ||
            !db.exec("INSERT INTO T_Schedule (CustCode, Subject, StartDate, F_User) "
                     "VALUES (?, 'x', ?, ?)",
                     {cust, day.toString(Qt::ISODate), QString::fromUtf16(kOperators[i % 3])}))
            return false;
    }
    // Customer k gets k recipients, so the counts run 1 to 14 with no ties.
    for (int k = 1; k <= 14; ++k)
        for (int n = 0; n < k; ++n)
            if (!db.exec("INSERT INTO Contact (CustCode, ContactName, kh, F_User) "
                         "VALUES (?, 'x', ?, '张三')",
                         {custCode(k), QStringLiteral("客户%1").arg(k)}))
                return false;
    return true;
}

StatisticsDefinition screen(const QString &name)
{
    // Any name other than jy, bj or contact gives the activities screen.
    if (name == "jy")
        return StatisticsScreens::transactions();
    if (name == "bj")
        return StatisticsScreens::quotations();
    if (name == "contact")
        return StatisticsScreens::consignees();
    return StatisticsScreens::activities();
}

// Fills the criteria: texts into boxes, dates into date boxes (ticked where they tick).
void fill(QWidget &w, const QVariantMap &criteria)
{
    // A missing box fails the test. A TickDateEdit is also ticked so that its date counts; widgets
    // of other types are left as they are.
    for (auto it = criteria.cbegin(); it != criteria.cend(); ++it) {
        QWidget *box = w.findChild<QWidget *>(it.key());
        QVERIFY2(box, qPrintable(it.key()));
        if (auto *t = qobject_cast<TickDateEdit *>(box)) {
            t->setDate(it.value().toDate());
            t->setChecked(true);
        } else if (auto *d = qobject_cast<QDateEdit *>(box)) {
            d->setDate(it.value().toDate());
        } else if (auto *e = qobject_cast<QLineEdit *>(box)) {
            e->setText(it.value().toString());
        }
    }
}

// The test's own month of a date column, written apart from the program's.
// "MONTH(col)" becomes the database's own month function.
QString months(const Database &db, const QString &sql)
{
    QString out = sql;
    // For example, MONTH(s.SaleDate) becomes strftime('%Y-%m', s.SaleDate) on SQLite, or
    // to_char(s.SaleDate, 'YYYY-MM') on PostgreSQL. Only arguments without parentheses match.
    out.replace(QRegularExpression("MONTH\\(([^)]*)\\)"),
                db.isPostgres() ? "to_char(\\1, 'YYYY-MM')" : "strftime('%Y-%m', \\1)");
    return out;
}

struct Expected
{
    QStringList labels;
    // One inner list per label, holding the figure of each measure in measure order.
    QList<QList<double>> values; // per category
};

// Ranked groups: the largest kTop by measure `rank`, then one "其他" summing the rest.
Expected ranked(QList<QVariantList> rows, int rank)
{
    // Sorts by descending figure of measure rank, which is column rank + 1 because column 0 is the
    // label. The sort is stable, so equal figures keep the order of the query.
    std::stable_sort(rows.begin(), rows.end(),
                     [rank](const QVariantList &a, const QVariantList &b) {
                         return a[rank + 1].toDouble() > b[rank + 1].toDouble();
                     });
    Expected e;
    for (int i = 0; i < rows.size(); ++i) {
        QList<double> v;
        for (int c = 1; c < rows[i].size(); ++c)
            v << rows[i][c].toDouble();
        // Rows up to kTop keep their own labels. The row at index kTop opens the kOther entry, and
        // every later row is added into it measure by measure. For fourteen recipient groups and a
        // top of ten, groups 11 to 14 fold into one 其他 row.
        if (i < ChartQuery::kTop) {
            const QString label = rows[i][0].toString();
            e.labels << (label.isEmpty() ? ChartQuery::kBlank : label);
            e.values << v;
        } else if (i == ChartQuery::kTop) {
            e.labels << ChartQuery::kOther;
            e.values << v;
        } else {
            for (int c = 0; c < v.size(); ++c)
                e.values.last()[c] += v[c];
        }
    }
    return e;
}

bool near(double a, double b)
{
    // A relative tolerance with a floor: for b = 2000, a may differ by up to 0.002; for |b| below
    // 1, by up to 1e-6.
    return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b));
}

QList<double> valuesAt(const ChartData &d, int category)
{
    QList<double> out;
    for (const ChartData::Series &s : d.series)
        out << s.values.value(category);
    return out;
}

bool sameValues(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!near(a[i], b[i]))
            return false;
    return true;
}

QString pdfText(const QString &path)
{
    QProcess p;
    // The output file "-" makes pdftotext write to standard output. The wait is capped at 30
    // seconds, and whatever was written is returned.
    p.start("pdftotext", {path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 11, 15), QTime(10, 0))); }
    void cleanup() { Clock::reset(); }
    void figuresEqualAGroupBy_data();
    void figuresEqualAGroupBy();
    void nothingFoundIsAnEmptyChart();
    void buttonOpensTheChartOfTheSearch();
    void hoverShowsTheValue();
    void savedFilesShowTheChart();
    void printPreviewShowsThePage();
    void failingStatementKeepsTheChart();
};

void TestCharts::figuresEqualAGroupBy_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("chart");
    QTest::addColumn<QVariantMap>("criteria");
    QTest::addColumn<QString>("sql"); // label, measures...
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("gap");   // a month without rows the chart shows as zero
    QTest::addColumn<QString>("reads"); // the view, or the table under it when that will do

    const QDate from(2024, 2, 1);
    const QDate to(2024, 7, 31);
    const QVariantMap range{{"DateTimePicker1", from}, {"DateTimePicker2", to}};
    QVariantMap rangeAndName = range;
    rangeAndName.insert("Edit_fax", "有限公司");
    // stamps bound a half-open range ending at the start of 2024-08-01. days are inclusive ISO
    // texts for the text StartDate column.
    const QVariantList stamps{from.startOfDay(), to.addDays(1).startOfDay()};
    const QVariantList days{"2024-02-01", "2024-07-31"};
    const QString joined = "FROM T_sale s JOIN Custom c ON c.CustCode = s.CustCode ";

    QTest::newRow("bills by month, dates and customer name")
        << "jy" << 0 << rangeAndName
        << "SELECT MONTH(s.SaleDate), sum(s.ys), sum(s.hj) " + joined +
               "WHERE s.SaleDate >= ? AND s.SaleDate < ? AND c.Company LIKE ? GROUP BY 1"
        << (stamps + QVariantList{"%有限公司%"}) << "2024-05"
        << "S_SaleDetail";
    QTest::newRow("bills by month, dates")
        << "jy" << 0 << range
        << "SELECT MONTH(SaleDate), sum(ys), sum(hj) FROM T_sale "
           "WHERE SaleDate >= ? AND SaleDate < ? GROUP BY 1"
        << stamps << "2024-05"
        << "T_sale";
    QTest::newRow("bills by customer, top ten and the rest")
        << "jy" << 1 << range
        << "SELECT max(c.Company), sum(s.ys), sum(s.hj) " + joined +
               "WHERE s.SaleDate >= ? AND s.SaleDate < ? GROUP BY s.CustCode"
        << stamps << ""
        << "S_SaleDetail";
    QTest::newRow("bills by transport, customer name")
        << "jy" << 2 << QVariantMap{{"Edit_fax", "有限公司"}}
        << "SELECT COALESCE(s.yunshu, ''), count(*) " + joined +
               "WHERE c.Company LIKE ? GROUP BY COALESCE(s.yunshu, '')"
        << QVariantList{"%有限公司%"} << ""
        << "S_SaleDetail";
    QTest::newRow("quotations by month")
        << "bj" << 0 << range
        << "SELECT MONTH(bjdate), count(*) FROM T_bj WHERE bjdate >= ? AND bjdate < ? GROUP BY 1"
        << stamps << "2024-05"
        << "T_bj";
    QTest::newRow("quotations by transport, customer code")
        << "bj" << 1 << QVariantMap{{"Edit_mobile", "C0"}}
        << "SELECT COALESCE(fs, ''), count(*) FROM T_bj WHERE CustCode LIKE 'C0%' "
           "GROUP BY COALESCE(fs, '')"
        << QVariantList{} << ""
        << "T_bj";
    QTest::newRow("quotations by transport, customer's mobile")
        << "bj" << 1 << QVariantMap{{"Edit_fax", "139"}}
        << "SELECT COALESCE(b.fs, ''), count(*) FROM T_bj b JOIN Custom c "
           "ON c.CustCode = b.CustCode WHERE c.Mobile LIKE '%139%' GROUP BY COALESCE(b.fs, '')"
        << QVariantList{} << ""
        << "v_bj";
    QTest::newRow("recipients by customer, top ten and the rest")
        << "contact" << 0 << QVariantMap{{"Edit_code", "C"}}
        << "SELECT max(kh), count(*) FROM Contact GROUP BY CustCode" << QVariantList{} << ""
        << "Contact";
    QTest::newRow("activities by operator, dates")
        << "schedule" << 0 << range
        << "SELECT F_User, count(*) FROM T_Schedule WHERE StartDate >= ? AND StartDate <= ? "
           "GROUP BY F_User"
        << days << ""
        << "T_Schedule";
    QTest::newRow("activities by month, dates")
        << "schedule" << 1 << range
        << "SELECT substr(StartDate, 1, 7), count(*) FROM T_Schedule "
           "WHERE StartDate >= ? AND StartDate <= ? GROUP BY substr(StartDate, 1, 7)"
        << days << "2024-05"
        << "T_Schedule";
}

// The chart of a screen's search holds what a GROUP BY written here finds for the same
// conditions: every month between (those without rows as zeros), or the ten largest and the
// sum of the rest.
void TestCharts::figuresEqualAGroupBy()
{
    QFETCH(QString, screen);
    QFETCH(int, chart);
    QFETCH(QVariantMap, criteria);
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, gap);
    QFETCH(QString, reads);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    f.loginWith("张三", 1, {45});
    Database &db = f.data->db();
    QVERIFY2(addOffice(db), qPrintable(db.lastError()));
    StatisticsWindow w(*f.data, ::screen(screen));
    fill(w, criteria);
    QVERIFY(w.search());
    // A null view means the search could not chart, and the last message shown explains why.
    TFrm_Chart *view = w.chart();
    QVERIFY2(view, qPrintable(seams.lastText()));
    QVERIFY(view->showChart(chart));
    const ChartData &d = view->data();
    QVERIFY(seams.shown.isEmpty());

    // The reference query runs with the test's own month function, not the program's.
    const QList<QVariantList> rows = db.rows(months(db, sql), params);
    QVERIFY2(!rows.isEmpty(), qPrintable(db.lastError()));
    const ChartDefinition def = ::screen(screen).charts[chart];
    // reads names the table or view the chart should query for this search: the plain table when
    // no join is needed.
    QCOMPARE(ChartQuery::source(::screen(screen), def, w.lastSearch()), reads);
    QCOMPARE(d.series.size(), def.measures.size());
    for (const ChartData::Series &s : d.series)
        QCOMPARE(s.values.size(), d.categories.size());
    // Months must run without holes. With a February-to-July range, the query finds Feb, Mar, Apr,
    // Jun and Jul, while the chart shows Feb to Jul with May as zeros.
    if (def.group == ChartDefinition::Group::Month) {
        QHash<QString, QList<double>> byMonth;
        for (const QVariantList &r : rows) {
            QList<double> v;
            for (int c = 1; c < r.size(); ++c)
                v << r[c].toDouble();
            byMonth.insert(r[0].toString(), v);
        }
        QStringList found = byMonth.keys();
        found.sort();
        QCOMPARE(d.categories.first(), found.first());
        QCOMPARE(d.categories.last(), found.last());
        for (int i = 0; i < d.categories.size(); ++i) {
            const QString m = d.categories[i];
            const QList<double> want = byMonth.value(m, QList<double>(def.measures.size(), 0));
            QVERIFY2(sameValues(valuesAt(d, i), want), qPrintable(m));
            // Months are strictly ascending, so none repeats.
            QVERIFY(i == 0 || d.categories[i - 1] < m);
        }
        // The gap month must be charted even though the query found no row for it.
        QVERIFY2(d.categories.contains(gap) && !found.contains(gap), qPrintable(gap));
        return;
    }
    const Expected want = ranked(rows, def.rankBy);
    QCOMPARE(d.categories.size(), want.labels.size());
    for (int i = 0; i < want.labels.size(); ++i) {
        // Equal figures may stand in either order; each label has its own figures.
        const int at = d.categories.indexOf(want.labels[i]);
        QVERIFY2(at >= 0, qPrintable(want.labels[i] + ": " + d.categories.join(',')));
        QVERIFY2(sameValues(valuesAt(d, at), want.values[i]), qPrintable(want.labels[i]));
        // The rank measure never rises from one category to the next, except at kOther, which may
        // outweigh the last ranked group.
        const double rank = d.series[def.rankBy].values[i];
        QVERIFY(i == 0 || d.categories[i] == ChartQuery::kOther ||
                d.series[def.rankBy].values[i - 1] >= rank);
    }
    // More groups than kTop must end in a kOther category.
    if (rows.size() > ChartQuery::kTop)
        QCOMPARE(d.categories.last(), ChartQuery::kOther);
}

// A search that finds nothing: an empty chart with a word why; nothing to save or print.
void TestCharts::nothingFoundIsAnEmptyChart()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    QVERIFY2(addOffice(db), qPrintable(db.lastError()));
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    // No company contains this text, so the search finds nothing.
    fill(w, {{"Edit_fax", "没有这个客户"}});
    QVERIFY(w.search());
    TFrm_Chart *view = w.chart();
    QVERIFY(view);
    for (int i = 0; i < w.definition().charts.size(); ++i) {
        QVERIFY(view->showChart(i));
        QVERIFY(view->data().isEmpty());
        QVERIFY(view->view()->chart()->series().isEmpty());
        QCOMPARE(view->view()->chart()->title(), view->data().title);
        QVERIFY(!view->message().isEmpty());
    }
    QVERIFY(seams.shown.isEmpty());
    // A file name is queued; it stays unused if no save dialog is opened.
    seams.fileNames << QTemporaryDir().filePath("x.png");
    QVERIFY(!view->savePng());
    QCOMPARE(seams.lastText(), QStringLiteral("图表中没有数据!"));
    QCOMPARE(seams.fileNames.size(), 1); // not even asked for a file
    // Even empty data renders to a non-null image.
    const QImage img = ChartOutput::image(view->data(), ChartBuilder::Style::Bars);
    QVERIFY(!img.isNull());
}

// "图表" asks for a search first, then opens the chart of the search the list shows, also
// after the boxes have changed.
void TestCharts::buttonOpensTheChartOfTheSearch()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    QVERIFY2(addOffice(db), qPrintable(db.lastError()));
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    auto *button = w.findChild<QPushButton *>("Btn_Chart");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("图表&C"));
    // Clicking before any search opens no chart and asks for a search first.
    button->click();
    QVERIFY(!w.findChild<TFrm_Chart *>());
    QVERIFY(seams.lastText().contains("请先查询"));
    fill(w, {{"Edit_address", "C01"}});
    QVERIFY(w.search());
    // The box changes without a new search, so the chart must still show C01.
    fill(w, {{"Edit_address", "C02"}}); // typed, not searched
    button->click();
    auto *view = w.findChild<TFrm_Chart *>();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->chartIndex(), 0);
    QCOMPARE(view->style(), ChartBuilder::Style::Line);
    const double c01 = db.value("SELECT sum(hj) FROM T_sale WHERE CustCode = 'C01'").toDouble();
    double shown = 0;
    // series[1] is the second measure, hj, and its months sum to C01's total.
    for (double v : view->data().series[1].values)
        shown += v;
    QVERIFY(near(shown, c01));
    auto *kind = view->findChild<QComboBox *>("Combo_Chart");
    QCOMPARE(kind->count(), 3);
    QCOMPARE(kind->itemText(2), QStringLiteral("单数（按运输方式）"));
    // Chart 2, by transport, opens as bars. setStyle then rebuilds it as a line, replacing the
    // series type.
    view->showChart(2);
    QCOMPARE(view->style(), ChartBuilder::Style::Bars);
    QVERIFY(qobject_cast<QBarSeries *>(view->view()->chart()->series().value(0)));
    view->setStyle(ChartBuilder::Style::Line);
    QVERIFY(qobject_cast<QLineSeries *>(view->view()->chart()->series().value(0)));
    view->close();
    // QTRY waits for the closed view to be deleted.
    QTRY_VERIFY(!w.findChild<TFrm_Chart *>());
}

// Hovering a bar or a point shows its category, series and figure.
void TestCharts::hoverShowsTheValue()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    QVERIFY2(addOffice(db), qPrintable(db.lastError()));
    // B0 is bill i = 0 on 2024-01-05, so a search by its code charts the single month 2024-01 with
    // ys 1234.5.
    K7_VERIFY_SQL(db, exec("UPDATE T_sale SET ys = 1234.5 WHERE BillCode = 'B0'"));
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    fill(w, {{"Edit_billcode", "B0"}});
    QVERIFY(w.search());
    TFrm_Chart *view = w.chart();
    QVERIFY(view);
    auto *line = qobject_cast<QLineSeries *>(view->view()->chart()->series().value(0));
    QVERIFY(line);
    // Hovering point x = 0 names the first category, the series and the figure with a thousands
    // separator and two decimals.
    emit line->hovered(QPointF(0, 1234.5), true);
    QCOMPARE(view->lastToolTip(), QStringLiteral("2024-01  应收运费：1,234.50"));
    view->setStyle(ChartBuilder::Style::Bars);
    auto *bars = qobject_cast<QBarSeries *>(view->view()->chart()->series().value(0));
    QVERIFY(bars);
    // Bar set 1 at index 0 is the second measure for 2024-01.
    emit bars->barSets().value(1)->hovered(true, 0);
    QVERIFY2(view->lastToolTip().startsWith(QStringLiteral("2024-01  费用总计：")),
             qPrintable(view->lastToolTip()));
}

// The PNG has the chart drawn, its title in the top band; the PDF's text has the title, the
// axes' titles, the months and the legend.
void TestCharts::savedFilesShowTheChart()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    QVERIFY2(addOffice(db), qPrintable(db.lastError()));
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    fill(w, {{"DateTimePicker1", QDate(2024, 1, 1)}, {"DateTimePicker2", QDate(2024, 4, 30)}});
    QVERIFY(w.search());
    TFrm_Chart *view = w.chart();
    QVERIFY(view);
    QTemporaryDir dir;
    // The first name has no extension; the PNG is then read back as chart.png, so the extension is
    // added on save.
    seams.fileNames << dir.filePath("chart") << dir.filePath("chart.pdf");
    QVERIFY(view->savePng());
    QVERIFY(view->savePdf());
    QVERIFY(seams.shown.isEmpty());

    // Setting K7_KEEP_PDF_DIR copies both files there for a person to look at.
    if (qEnvironmentVariableIsSet("K7_KEEP_PDF_DIR"))
        for (const char *name : {"chart.png", "chart.pdf"})
            QFile::copy(dir.filePath(name), qEnvironmentVariable("K7_KEEP_PDF_DIR") + '/' + name);
    QImage png(dir.filePath("chart.png"));
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), ChartOutput::kLayout);
    // Dark pixels in a band of rows, across the middle third where the title stands.
    auto inked = [](const QImage &img, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = img.width() / 3; x < img.width() * 2 / 3; ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    const int h = png.height();
    // The top twelfth of the image is the title band: more than 200 dark pixels across its middle
    // third.
    QVERIFY2(inked(png, 0, h / 12) > 200, "the title band is empty");
    QVERIFY2(inked(png, h / 12, h) > 500, "the chart is empty");
    // The band's ink is the title's: the same chart without a title leaves it empty.
    ChartData untitled = view->data();
    untitled.title.clear();
    // The same data drawn without a title leaves the band blank, so the ink above comes from the
    // title alone.
    QCOMPARE(inked(ChartOutput::image(untitled, view->style()), 0, h / 12), 0);

    // The PDF's text can only be read with pdftotext; without it the rest of the test is skipped.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    const QString text = pdfText(dir.filePath("chart.pdf"));
    for (const QString &want :
         {view->data().title, QString("月份"), QString("金额（元）"), QString("应收运费"),
          QString("费用总计"), QString("2024-01"), QString("2024-04")})
        QVERIFY2(text.contains(want), qPrintable(want + " not in:\n" + text));
}

// "打印" shows the chart on one landscape page in the print preview.
void TestCharts::printPreviewShowsThePage()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    QVERIFY2(addOffice(f.data->db()), qPrintable(f.data->db().lastError()));
    StatisticsWindow w(*f.data, StatisticsScreens::activities());
    fill(w, {{"DateTimePicker1", QDate(2024, 1, 1)}});
    QVERIFY(w.search());
    TFrm_Chart *view = w.chart();
    QVERIFY(view && !view->data().isEmpty());
    int pages = -1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // The hook runs when the modal ChartPreview dialog opens. It waits for the preview to lay out
    // its pages, then records the page count and orientation for the checks after print returns.
    whenModal("ChartPreview", [&](QWidget *dialog) {
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        QVERIFY(preview);
        QTRY_VERIFY(preview->pageCount() > 0);
        pages = preview->pageCount();
        orientation = preview->orientation();
    });
    view->print();
    QCOMPARE(pages, 1);
    QCOMPARE(orientation, QPageLayout::Landscape);
    QVERIFY(seams.shown.isEmpty());
}

// A statement the database refuses: said so, and the chart shown stays.
void TestCharts::failingStatementKeepsTheChart()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    QVERIFY2(addOffice(db), qPrintable(db.lastError()));
    StatisticsDefinition def = StatisticsScreens::transactions();
    // Only this copy of the definition gets the bad column; the window keeps the untouched screen.
    def.charts[2].column = "no_such_column";
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    QVERIFY(w.refresh());
    // The view is built straight from the altered definition, with a query built from empty
    // criteria, so that chart 0 loads first.
    TFrm_Chart view(db, def, StatisticsQuery::build(db, def, {}, {}, {}));
    const QStringList before = view.data().categories;
    QVERIFY(!before.isEmpty());
    // Switching to the broken chart fails with a message and leaves chart 0's data, index and
    // combo selection in place.
    QVERIFY(!view.showChart(2));
    QVERIFY(seams.lastText().startsWith(QStringLiteral("统计图查询失败：")));
    QCOMPARE(view.chartIndex(), 0);
    QCOMPARE(view.data().categories, before);
    QCOMPARE(view.findChild<QComboBox *>("Combo_Chart")->currentIndex(), 0);
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
