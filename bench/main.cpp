// k7-bench: times the list machinery over a synthetic customer register against bare loops
// doing the same work, in the same process. One line per operation:
//   name <TAB> ours_ms <TAB> baseline_ms <TAB> ratio
#include "database.h"
#include "datagrid.h"
#include "gridexport.h"
#include "gridsettings.h"
#include "recordset.h"
#include "schema.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <functional>
#include <random>

namespace {

const char16_t *kCities[] = {u"上海", u"深圳", u"宁波", u"广州", u"青岛", u"天津", u"厦门",
                             u"大连", u"苏州", u"杭州", u"南京", u"武汉", u"成都", u"重庆"};
const char16_t *kDistricts[] = {u"浦东新区", u"南山区", u"鄞州区", u"天河区",   u"黄岛区",
                                u"滨海新区", u"思明区", u"中山区", u"工业园区", u"西湖区"};
const char16_t *kCores[] = {u"远洋", u"海通", u"嘉宏", u"华运", u"恒泰", u"中联", u"顺达",
                            u"新航", u"环球", u"东方", u"联合", u"泛亚", u"长风", u"金桥",
                            u"永盛", u"瑞丰", u"宏图", u"安达", u"鸿运", u"捷诚"};
const char16_t *kTrades[] = {u"国际物流", u"货运代理", u"船务", u"供应链管理", u"进出口贸易",
                             u"报关",     u"国际货运", u"航运", u"仓储物流",   u"快递"};
const char16_t *kSuffixes[] = {u"有限公司", u"股份有限公司", u"有限责任公司"};
const char16_t *kRoads[] = {u"人民路",   u"中山路",   u"解放路", u"建设路",   u"长江路",
                            u"滨江大道", u"世纪大道", u"港城路", u"海港大道", u"复兴路"};
const char16_t *kSurnames[] = {u"王", u"李", u"张", u"刘", u"陈",
                               u"杨", u"黄", u"赵", u"周", u"吴"};
const char16_t *kGiven[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"强", u"磊", u"洋", u"艳", u"军"};
const char *kAreaCodes[] = {"021", "0755", "0574", "020", "0532", "022", "0592", "0411"};

template <size_t N> QString pick(const char16_t *(&words)[N], std::mt19937 &rng)
{
    return QString::fromUtf16(words[rng() % N]);
}

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

double best(int runs, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        out = std::min(out, msSince(t));
    }
    return out;
}

void line(const char *name, double ours, double baseline)
{
    if (baseline < 0)
        std::printf("%s\t%.1f\t-\t-\n", name, ours);
    else
        std::printf("%s\t%.1f\t%.1f\t%.2f\n", name, ours, baseline, ours / baseline);
    std::fflush(stdout);
}

long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool fill(Database &db, int n)
{
    std::mt19937 rng(7);
    Transaction tx(db);
    QSqlQuery q(db.handle());
    if (!q.prepare(QStringLiteral(
            "INSERT INTO Custom (CustCode, Company, CustType, CustLevel, country, province, city, "
            "address, postcode, tel, fax, Mobile, email, MainContact, F_User, AddDate, pinyin) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return false;
    const QDate start(2010, 1, 1);
    for (int i = 0; i < n; ++i) {
        const QString city = pick(kCities, rng);
        const QString company =
            city + pick(kCores, rng) + pick(kTrades, rng) + pick(kSuffixes, rng);
        const QString area = QString::fromLatin1(kAreaCodes[rng() % std::size(kAreaCodes)]);
        const QString tel = area + u'-' + QString::number(60000000 + rng() % 30000000);
        q.addBindValue(QStringLiteral("K%1").arg(i + 1, 7, 10, QChar(u'0')));
        q.addBindValue(company);
        q.addBindValue(i % 3 ? QStringLiteral("直客") : QStringLiteral("同行"));
        q.addBindValue(QStringLiteral("%1级").arg(QChar(u'A' + int(rng() % 3))));
        q.addBindValue(QStringLiteral("中国"));
        q.addBindValue(city);
        q.addBindValue(city);
        q.addBindValue(city + pick(kDistricts, rng) + pick(kRoads, rng) +
                       QString::number(1 + rng() % 999) + QStringLiteral("号") +
                       QString::number(1 + rng() % 30) + QStringLiteral("楼"));
        q.addBindValue(QString::number(100000 + rng() % 800000));
        q.addBindValue(tel);
        q.addBindValue(area + u'-' + QString::number(60000000 + rng() % 30000000));
        q.addBindValue(QStringLiteral("13%1").arg(100000000 + rng() % 900000000));
        q.addBindValue(QStringLiteral("info%1@cargo%2.com.cn").arg(i).arg(rng() % 5000));
        q.addBindValue(pick(kSurnames, rng) + pick(kGiven, rng) + pick(kGiven, rng));
        q.addBindValue(QStringLiteral("admin"));
        q.addBindValue(start.addDays(rng() % 5000).startOfDay());
        q.addBindValue(QStringLiteral("py%1").arg(rng() % 100000));
        if (!q.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return tx.commit();
}

void readPage(RecordSet &set)
{
    for (int r = 0; r < std::min(100, set.rowCount()); ++r)
        for (int f = 0; f < set.fieldCount(); ++f)
            set.value(r, f);
}

QVector<qint64> bareKeys(Database &db, const QString &order)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT CustID FROM Custom ORDER BY ") + order);
    QVector<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    return keys;
}

// The same cells as the grid export, read with one plain statement and written bare.
bool bareXlsx(Database &db, RecordSet &set, const QList<int> &cols, const QString &path)
{
    QStringList names;
    for (int c : cols)
        names << set.fieldName(c);
    lxw_workbook_options opt = {};
    opt.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opt);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int i = 0; i < cols.size(); ++i)
        worksheet_write_string(ws, 0, i, set.caption(cols[i]).toUtf8().constData(), nullptr);
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT %1 FROM Custom ORDER BY CustID").arg(names.join(u',')));
    lxw_row_t row = 1;
    while (q.next()) {
        for (int i = 0; i < cols.size(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                continue;
            const QMetaType t = set.fieldType(cols[i]);
            if (t.id() == QMetaType::Int || t.id() == QMetaType::LongLong) {
                worksheet_write_number(ws, row, i, v.toDouble(), nullptr);
            } else if (t.id() == QMetaType::QDateTime) {
                const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
                lxw_datetime x = {dt.date().year(), dt.date().month(), dt.date().day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, i, &x, date);
            } else {
                worksheet_write_string(ws, row, i, v.toString().toUtf8().constData(), nullptr);
            }
        }
        ++row;
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

double firstPaint(RecordSet &set)
{
    QElapsedTimer t;
    t.start();
    DataGrid grid;
    BuildGridColumns(&grid, &set, QStringLiteral("Custom"));
    grid.resize(1200, 800);
    grid.grab();
    return msSince(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption customers(QStringLiteral("customers"),
                                 QStringLiteral("Customers to create."), QStringLiteral("N"),
                                 QStringLiteral("500000"));
    QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Run one operation."),
                            QStringLiteral("NAME"));
    parser.addOption(customers);
    parser.addOption(only);
    parser.process(app);
    const int n = parser.value(customers).toInt();
    const QString want = parser.value(only);
    auto runs = [&](const char *name) { return want.isEmpty() || want == QLatin1String(name); };
    if (n <= 0) {
        std::fprintf(stderr, "--customers needs a positive number\n");
        return 2;
    }

    QTemporaryDir dir;
    DbParams params;
    params.database = dir.filePath(QStringLiteral("bench.sqlite"));
    QString error;
    auto db = Database::open(params, &error);
    if (!db || !Schema::provision(*db, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!fill(*db, n)) {
        std::fprintf(stderr, "could not create the customers\n");
        return 1;
    }
    std::fprintf(stderr, "created %d customers in %.0f ms\n", n, msSince(t));

    RecordSet set(*db);
    if (runs("open_list")) {
        const double base = best(2, [&] { bareKeys(*db, QStringLiteral("CustID")); });
        const double ours = best(2, [&] {
            set.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"));
            readPage(set);
        });
        line("open_list", ours, base);
        std::printf("peak_rss_mb\t%.1f\n", peakRssKb() / 1024.0);
    }
    if (!set.isOpen())
        set.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"));

    if (runs("sort_two_columns")) {
        const double base =
            best(2, [&] { bareKeys(*db, QStringLiteral("Company, CustCode, CustID")); });
        double ours = 1e18;
        for (int i = 0; i < 2; ++i) {
            set.sort({}); // back to key order, untimed
            QElapsedTimer timer;
            timer.start();
            set.sort({SortKey{QStringLiteral("Company")}, SortKey{QStringLiteral("CustCode")}});
            ours = std::min(ours, msSince(timer));
        }
        line("sort_two_columns", ours, base);
        set.sort({});
    }

    if (runs("export_xlsx")) {
        DataGrid grid;
        BuildGridColumns(&grid, &set, QStringLiteral("Custom"));
        const QList<int> cols = grid.shownColumns();
        const QString basePath = dir.filePath(QStringLiteral("bare.xlsx"));
        const QString ourPath = dir.filePath(QStringLiteral("ours.xlsx"));
        const double base = best(1, [&] { bareXlsx(*db, set, cols, basePath); });
        QString err;
        const double ours = best(1, [&] { GridExport::writeXlsx(ourPath, &set, cols, &err); });
        if (!err.isEmpty())
            std::fprintf(stderr, "export: %s\n", qPrintable(err));
        line("export_xlsx", ours, base);
    }

    if (runs("grid_first_paint")) {
        RecordSet small(*db);
        small.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"),
                        QStringLiteral("CustID <= ?"), {1000});
        firstPaint(small); // fonts and styles load once
        const double base = firstPaint(small);
        const double ours = firstPaint(set);
        line("grid_first_paint", ours, base);
    }
    return 0;
}
