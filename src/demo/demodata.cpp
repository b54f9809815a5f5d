/*
 * Fills a database that has no customers yet with generated demo data: customers and, optionally,
 * their contacts, activities, quotations and bills. All values are drawn from fixed word tables by
 * a QRandomGenerator seeded from the options, so the same seed repeats the same random choices.
 * fill writes categories, staff and banks, then customers, then details, all within one
 * Transaction that is committed only after every step succeeds. Each table is written through a
 * Writer, a prepared INSERT bound by position that remembers its first failure, so loops can run
 * to the end and the error is checked afterwards.
 */
#include "demodata.h"

#include "model/clock.h"
#include "model/database.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A word together with its Latin initials; customers store the concatenated initials in the pinyin
// column.
struct Word
{
    const char16_t *text;
    const char *initials;
};

// Regions and their cities make the category tree: 01 华北 / 0101 北京 …
struct Region
{
    const char16_t *name;
    const char16_t *province[4];
    Word cities[4];
};

// Four regions of four cities each. Region index g and city index c give the category codes used
// both here and for customers: g=1, c=2 gives region 02 and city 0203. province[c] is the province
// of cities[c].
const Region kRegions[] = {
    {u"华北客户",
     {u"北京市", u"天津市", u"河北省", u"山西省"},
     {{u"北京", "bj"}, {u"天津", "tj"}, {u"石家庄", "sjz"}, {u"太原", "ty"}}},
    {u"华东客户",
     {u"上海市", u"浙江省", u"江苏省", u"福建省"},
     {{u"上海", "sh"}, {u"宁波", "nb"}, {u"苏州", "sz"}, {u"厦门", "xm"}}},
    {u"华南客户",
     {u"广东省", u"广东省", u"广西壮族自治区", u"海南省"},
     {{u"广州", "gz"}, {u"深圳", "sz"}, {u"南宁", "nn"}, {u"海口", "hk"}}},
    {u"西部客户",
     {u"重庆市", u"四川省", u"陕西省", u"云南省"},
     {{u"重庆", "cq"}, {u"成都", "cd"}, {u"西安", "xa"}, {u"昆明", "km"}}},
};

const Word kTrades[] = {
    {u"华信", "hx"}, {u"宏达", "hd"}, {u"金桥", "jq"}, {u"远洋", "yy"},
    {u"恒通", "ht"}, {u"东方", "df"}, {u"盛世", "ss"}, {u"新航", "xh"},
    {u"瑞丰", "rf"}, {u"嘉和", "jh"}, {u"永盛", "ys"}, {u"天成", "tc"},
    {u"安泰", "at"}, {u"鼎力", "dl"}, {u"联合", "lh"}, {u"海纳", "hn"},
};
const Word kLines[] = {
    {u"国际贸易", "gjmy"}, {u"进出口", "jck"}, {u"电子科技", "dzkj"}, {u"服装", "fz"},
    {u"机械设备", "jxsb"}, {u"家具", "jj"},    {u"五金制品", "wjzp"}, {u"化工", "hg"},
    {u"食品", "sp"},       {u"纺织品", "fzp"}, {u"汽车配件", "qcpj"}, {u"医疗器械", "ylqx"},
};
// The last word of each company name.
const Word kSuffixes[] = {{u"有限公司", "yxgs"},
                          {u"股份有限公司", "gfyxgs"},
                          {u"贸易商行", "mysh"},
                          {u"实业有限公司", "syyxgs"}};

const char16_t *const kSurnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵",
                                     u"吴", u"周", u"徐", u"孙", u"马", u"朱", u"胡", u"林"};
const char16_t *const kGiven[] = {u"伟", u"芳",   u"娜",   u"敏",   u"静",   u"丽",  u"强", u"磊",
                                  u"军", u"洋",   u"勇",   u"艳",   u"杰",   u"娟",  u"涛", u"明",
                                  u"超", u"秀英", u"建华", u"志强", u"海燕", u"晓东"};
const char16_t *const kRoads[] = {u"人民路", u"解放路", u"中山路",   u"建设路",   u"长江路",
                                  u"和平路", u"友谊路", u"滨海大道", u"工业大道", u"科技路"};
const char16_t *const kDistricts[] = {u"开发区", u"高新区", u"保税区", u"新区", u"老城区"};

// Recipients abroad: country, city, street.
struct Abroad
{
    const char16_t *country;
    const char16_t *city;
    const char16_t *street;
};
// Each customer's contact, quotation and bill share one entry, so all of them go to the same
// foreign city.
const Abroad kAbroad[] = {
    {u"美国", u"洛杉矶", u"1200 Wilshire Blvd"}, {u"德国", u"汉堡", u"Mönckebergstraße 7"},
    {u"英国", u"伦敦", u"221 Baker Street"},     {u"日本", u"大阪", u"北区梅田 2-4-9"},
    {u"澳大利亚", u"悉尼", u"88 George Street"}, {u"加拿大", u"温哥华", u"555 Burrard St"},
    {u"新加坡", u"新加坡", u"10 Anson Road"},    {u"阿联酋", u"迪拜", u"Sheikh Zayed Rd 12"},
};

const char16_t *const kModes[] = {u"海运", u"空运", u"快递", u"陆运"};
const char16_t *const kGoods[] = {u"服装", u"电子产品", u"家具", u"五金",
                                  u"玩具", u"茶叶",     u"陶瓷", u"灯具"};
const char16_t *const kSubjects[] = {u"询价", u"报价跟进", u"催款", u"货物跟踪", u"节日问候"};
const char16_t *const kKinds[] = {u"电话", u"邮件", u"拜访", u"微信"};
// Only the last entry is used; every generated bill line is charged on it.
const char16_t *const kBases[] = {u"体积", u"材积", u"重量"};

// bounded(N) returns 0 to N-1, so any element may be chosen and the index is always in range.
template <typename T, std::size_t N> const T &pick(QRandomGenerator &r, const T (&items)[N])
{
    return items[r.bounded(int(N))];
}

// Turns the UTF-16 literals of the tables into QString.
QString s(const char16_t *t)
{
    return QString::fromUtf16(t);
}

class Writer
{
public:
    // m_ok starts as the result of prepare, so a statement that fails to prepare never executes.
    Writer(Database &db, const QString &sql) : m_q(db.handle()) { m_ok = m_q.prepare(sql); }
    bool run(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_q.bindValue(i, values[i]);
        // Once a run fails, later runs skip exec; lastError therefore still describes the first
        // failure.
        m_ok = m_ok && m_q.exec();
        return m_ok;
    }
    QString error() const { return m_q.lastError().text(); }
    bool ok() const { return m_ok; }

private:
    QSqlQuery m_q;
    bool m_ok;
};

QString phone(QRandomGenerator &r)
{
    // bounded(low, high) excludes high: an area part of 10 to 998 after the leading 0, and a
    // number of 20000000 to 89999998.
    return QStringLiteral("0%1-%2").arg(r.bounded(10, 999)).arg(r.bounded(20000000, 89999999));
}

QString mobile(QRandomGenerator &r)
{
    // A 1, then one digit from 3 to 8, then nine digits: eleven digits in all.
    return QStringLiteral("1%1%2").arg(r.bounded(3, 9)).arg(r.bounded(100000000, 999999999));
}

QString person(QRandomGenerator &r)
{
    return s(pick(r, kSurnames)) + s(pick(r, kGiven));
}

struct Customer
{
    QString code, company, owner;
};

// Writes 20 rows: region codes 01 to 04, each followed by its city codes, such as 0101 to 0104,
// all owned by `owner`. Only the final state is checked.
bool addCategories(Database &db, const QString &owner)
{
    Writer w(db, QStringLiteral("INSERT INTO Dict_Cust_Category (Code, Name, username) "
                                "VALUES (?, ?, ?)"));
    for (int g = 0; g < 4; ++g) {
        w.run({QStringLiteral("%1").arg(g + 1, 2, 10, QChar('0')), s(kRegions[g].name), owner});
        for (int c = 0; c < 4; ++c)
            w.run(
                {QStringLiteral("%1%2").arg(g + 1, 2, 10, QChar('0')).arg(c + 1, 2, 10, QChar('0')),
                 s(kRegions[g].cities[c].text) + QStringLiteral("客户"), owner});
    }
    return w.ok();
}

// The office's own staff and bank accounts, so the pickers of the editors have rows.
bool addStaffAndBanks(Database &db)
{
    struct Staff
    {
        const char16_t *name;
        const char *tel, *fax, *mail;
    };
    const Staff staff[] = {{u"王海燕", "0755-8261 3301", "0755-8261 3300", "wanghy@lanzhou-k7.cn"},
                           {u"李建华", "0755-8261 3302", "0755-8261 3300", "lijh@lanzhou-k7.cn"},
                           {u"陈晓东", "0755-8261 3303", "0755-8261 3300", "chenxd@lanzhou-k7.cn"},
                           {u"刘秀英", "0755-8261 3305", "0755-8261 3309", "liuxy@lanzhou-k7.cn"},
                           {u"赵志强", "0755-8261 3306", "0755-8261 3309", "zhaozq@lanzhou-k7.cn"}};
    struct Bank
    {
        const char16_t *bank;
        const char *account;
        const char16_t *holder, *currency;
    };
    const Bank banks[] = {
        {u"中国银行深圳福田支行", "7562 0112 3456 7890", u"澜舟国际物流有限公司", u"人民币"},
        {u"招商银行深圳分行", "7559 0361 0010 201", u"澜舟国际物流有限公司", u"美元"},
        {u"工商银行深圳罗湖支行", "4000 0213 0920 0123 456", u"澜舟国际物流有限公司", u"人民币"}};
    // Each list is filled only when its table is empty, so rows that already exist are kept and
    // not doubled.
    if (db.value(QStringLiteral("SELECT count(*) FROM t_yg")).toInt() == 0) {
        Writer w(db, QStringLiteral("INSERT INTO t_yg (goodscode, goodsName, GoodsUnit, Units) "
                                    "VALUES (?, ?, ?, ?)"));
        for (const Staff &e : staff)
            w.run({s(e.name), QString::fromLatin1(e.tel), QString::fromLatin1(e.fax),
                   QString::fromLatin1(e.mail)});
        if (!w.ok())
            return false;
    }
    if (db.value(QStringLiteral("SELECT count(*) FROM Dict_yh")).toInt() == 0) {
        Writer w(db, QStringLiteral("INSERT INTO Dict_yh (jm, Name, zw, bz) VALUES (?, ?, ?, ?)"));
        for (const Bank &b : banks)
            w.run({s(b.bank), QString::fromLatin1(b.account), s(b.holder), s(b.currency)});
        if (!w.ok())
            return false;
    }
    return true;
}

// The names of a list table in entry order, or `fallback` when the list is empty.
QStringList listNames(Database &db, const QString &sql, const QString &fallback)
{
    QStringList out;
    for (const QVariantList &row : db.rows(sql))
        out << row.value(0).toString().trimmed();
    // Falling back to a single entry guarantees callers at least one name, so first() and at()
    // stay in range.
    return out.isEmpty() ? QStringList{fallback} : out;
}

// For each customer writes one contact, two activities, one quotation, and one bill with one to
// three lines. On failure it reports the first failing writer's error through `error`.
bool addDetails(Database &db, QRandomGenerator &r, const QList<Customer> &customers, QString *error)
{
    const QDate today = Clock::today();
    // Countries as the country list spells them: routes go from 中国 to the recipient's.
    const QStringList countries = listNames(
        db, QStringLiteral("SELECT zw FROM Dict_Country ORDER BY ID"), QStringLiteral("中国"));
    // Uses a name only when the country list spells it that way; otherwise it takes the list's
    // first entry, which is 中国 when the list was empty.
    auto country = [&countries](const QString &name) {
        return countries.contains(name) ? name : countries.first();
    };
    Writer contact(db, QStringLiteral("INSERT INTO Contact (CustCode, ContactName, Company, "
                                      "Position, Address, PostCode, Tel, "
                                      "Mobile, Email, kh, F_User) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    Writer activity(db, QStringLiteral("INSERT INTO T_Schedule (CustCode, Company, Contact, "
                                       "Subject, Type, StartDate, AwokeDate, "
                                       "Awoke, Memo, F_User) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    Writer quote(
        db,
        QStringLiteral(
            "INSERT INTO T_bj (CustCode, kh, billcode, bjdate, sf, md, fs, yaoqiu, Memo, bj, bjr, "
            "tel, F_User) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Writer bill(
        db, QStringLiteral(
                "INSERT INTO T_sale (BillCode, SaleDate, CustCode, CustName, F_User, oldbill, tel, "
                "address, shifa, mudi, yunshu, fangshi, jiesuan, ys, hj, js, tj, zl, gly) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    Writer line(
        db,
        QStringLiteral(
            "INSERT INTO T_SaleDetail (BillCode, Product, Unit_Name, SalePrice, Number, SaleMoney, "
            "chang, kuan, gao, tiji, caiji, zzl, jifei) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const Customer &c : customers) {
        const Abroad &to = pick(r, kAbroad);
        const QString name = person(r);
        // The contact's company is the foreign branch; the customer's own company goes into kh.
        contact.run({c.code, name, s(to.city) + QStringLiteral("分公司"), s(to.country),
                     s(to.city) + QStringLiteral(" ") + s(to.street), r.bounded(10000, 99999),
                     phone(r), mobile(r),
                     QStringLiteral("contact%1@example.com").arg(r.bounded(999)), c.company,
                     c.owner});
        for (int i = 0; i < 2; ++i) {
            // The first activity falls due today and the second one to 29 days ahead.
            const QDate due = today.addDays(i == 0 ? 0 : r.bounded(1, 30));
            activity.run({c.code, c.company, name, s(pick(r, kSubjects)), s(pick(r, kKinds)),
                          today.addDays(-r.bounded(1, 60)).toString(QStringLiteral("yyyy-MM-dd")),
                          QDateTime(due, QTime(0, 0)), r.bounded(2) ? 1 : 0,
                          QStringLiteral("客户关心%1的运价和时效。").arg(s(pick(r, kGoods))),
                          c.owner});
        }
        // Quotations and bills spread over the last half year.
        const QDate quoted = today.addDays(-r.bounded(0, 180));
        // Shipping follows the quotation by zero to nine days but is capped at today, so no bill
        // is dated in the future.
        const QDate shipped = std::min(today, quoted.addDays(r.bounded(0, 10)));
        // The quotation number is the customer code, the date as yyyyMMdd, then 01. Each customer
        // gets exactly one quotation, so the number cannot repeat.
        quote.run({c.code, c.company,
                   c.code + quoted.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01"),
                   QDateTime(quoted, QTime(0, 0)), country(QStringLiteral("中国")),
                   country(s(to.country)), s(pick(r, kModes)), QStringLiteral("7-10天"),
                   s(pick(r, kGoods)), QStringLiteral("运费每公斤%1元").arg(r.bounded(8, 40)),
                   person(r), phone(r), c.owner});
        const QString billCode =
            c.code + shipped.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01");
        double total = 0, pieces = 0, volume = 0, weight = 0;
        // bounded(1, 4) gives one to three lines.
        const int lines = r.bounded(1, 4);
        // The lines go in after their bill, which they refer to.
        QList<QVariantList> lineRows;
        for (int i = 0; i < lines; ++i) {
            const int number = r.bounded(1, 20);
            const int l = r.bounded(30, 120), w = r.bounded(20, 80), h = r.bounded(20, 80);
            // Rounded to four decimals: l=100, w=50, h=40 and number=2 give 400000 / 1000000 =
            // 0.4.
            const double tiji = qRound64(double(l) * w * h * number / 1000000.0 * 10000) / 10000.0;
            // Scales tiji and keeps four decimals: 0.4 gives 14.126.
            const double caiji = qRound64(tiji * 35.315 * 10000) / 10000.0;
            const double zzl = r.bounded(5, 300);
            const double price = r.bounded(10, 60);
            // Money is price times zzl: price 20 and zzl 150 give 3000.
            const double money = qRound64(price * zzl * 10000) / 10000.0;
            lineRows.append({billCode, s(pick(r, kGoods)), QStringLiteral("箱"), price, number,
                             money, l, w, h, tiji, caiji, zzl, s(kBases[2])});
            total += money;
            pieces += number;
            volume += tiji;
            weight += zzl;
        }
        // The summed money fills two columns, followed by the sums of pieces, tiji and zzl.
        bill.run({billCode, QDateTime(shipped, QTime(0, 0)), c.code, c.company,
                  s(to.city) + QStringLiteral("分公司"), name, phone(r),
                  s(to.city) + QStringLiteral(" ") + s(to.street), country(QStringLiteral("中国")),
                  country(s(to.country)), s(pick(r, kModes)), QStringLiteral("汇款"),
                  QStringLiteral("人民币"), total, total, pieces, volume, weight, c.owner});
        // Written only after bill.run, because each line refers to its bill's code.
        for (const QVariantList &row : std::as_const(lineRows))
            line.run(row);
    }
    // Reports the error of the first writer that failed, in table order.
    for (const Writer *w : {&contact, &activity, &quote, &bill, &line}) {
        if (!w->ok()) {
            *error = w->error();
            return false;
        }
    }
    return true;
}

} // namespace

namespace DemoData {

bool fill(Database &db, const Options &options, QString *error)
{
    // Lets callers pass null for `error`; messages then go into a local string.
    QString dummy;
    if (!error)
        error = &dummy;
    // Refuses to run on a database that already has customers, so demo rows never mix with real
    // ones.
    if (db.value(QStringLiteral("SELECT count(*) FROM Custom")).toInt() > 0) {
        *error = QStringLiteral("数据库中已有客户资料，未生成演示数据");
        return false;
    }
    QRandomGenerator r(options.seed);
    Transaction tx(db);
    // Staff and banks are written even without details, so the editors' pickers always have rows.
    if (!addCategories(db, options.owner) || !addStaffAndBanks(db)) {
        *error = db.lastError();
        return false;
    }
    Writer cust(
        db,
        QStringLiteral(
            "INSERT INTO Custom (CustCode, Company, CustType, Category, CustLevel, country, "
            "province, "
            "city, address, postcode, tel, fax, Mobile, url, email, MainContact, CustFrom, F_User, "
            "AddDate, pinyin) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDateTime now = Clock::now();
    // Customer levels come from the level list in entry order, or one default level when that list
    // is empty.
    const QStringList levels =
        listNames(db, QStringLiteral("SELECT Name FROM Dict_CustLevel ORDER BY ID"),
                  QStringLiteral("一般客户"));
    QList<Customer> made;
    for (int i = 1; i <= options.customers; ++i) {
        // The same g and c choose the city, its province and its category code, so all three
        // always agree.
        const int g = r.bounded(4), c = r.bounded(4);
        const Region &region = kRegions[g];
        const Word &city = region.cities[c];
        const Word &trade = pick(r, kTrades);
        const Word &line = pick(r, kLines);
        const Word &suffix = pick(r, kSuffixes);
        // Numbered past the name so that a large list holds no two companies alike.
        const QString serial = i > 1000 ? QString::number(i) : QString();
        const QString company =
            s(city.text) + s(trade.text) + serial + s(line.text) + s(suffix.text);
        const QString initials =
            QString::fromLatin1(city.initials) + QString::fromLatin1(trade.initials) + serial +
            QString::fromLatin1(line.initials) + QString::fromLatin1(suffix.initials);
        // Six digits with leading zeros: i=7 gives KH000007.
        const QString code = QStringLiteral("KH%1").arg(i, 6, 10, QChar('0'));
        cust.run(
            {code,
             company,
             r.bounded(4) ? QStringLiteral("正式客户") : QStringLiteral("试用客户"),
             QStringLiteral("%1%2").arg(g + 1, 2, 10, QChar('0')).arg(c + 1, 2, 10, QChar('0')),
             levels.at(r.bounded(int(levels.size()))),
             QStringLiteral("中国"),
             s(region.province[c]),
             s(city.text) + QStringLiteral("市"),
             s(city.text) + s(pick(r, kDistricts)) + s(pick(r, kRoads)) +
                 QStringLiteral("%1号").arg(r.bounded(1, 999)),
             QString::number(r.bounded(100000, 999999)),
             phone(r),
             phone(r),
             mobile(r),
             QStringLiteral("www.%1.com").arg(QString::fromLatin1(trade.initials) + code.right(4)),
             QStringLiteral("sales%1@%2.com").arg(i).arg(QString::fromLatin1(trade.initials)),
             person(r),
             r.bounded(2) ? QStringLiteral("展鉴会") : QStringLiteral("媒体广告"),
             options.owner,
             now.addSecs(-qint64(r.bounded(3600 * 24 * 365))),
             initials});
        // Stops at the first customer that fails to insert; the transaction is then left
        // uncommitted.
        if (!cust.ok()) {
            *error = cust.error();
            return false;
        }
        // Customers are collected only when details are requested, so addDetails receives exactly
        // the customers written.
        if (options.details)
            made << Customer{code, company, options.owner};
    }
    if (options.details && !addDetails(db, r, made, error))
        return false;
    // Nothing is committed unless every step succeeded; a failed commit is reported as a database
    // error.
    if (!tx.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

} // namespace DemoData
