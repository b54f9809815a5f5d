/*
 * Returns the first refusal the bill editor's checks find, or none. header walks the required
 * boxes in a fixed order and then the insurance pair. numbers parses the fee boxes with NumberRule
 * and then every cargo line. line checks one row's measures and charging basis. Each refusal
 * carries a title, the text and, where a box is at fault, that box's objectName for the focus.
 */
#include "billchecks.h"

#include "bills/money.h"
#include "model/numberrule.h"
#include "model/recordset.h"

using namespace Qt::StringLiterals;

namespace BillChecks {

namespace {
// Header faults are titled 警告 and name the box; line faults are titled 提示 and name none.
Refusal headerRefusal(const QString &text, const QString &box)
{
    return Refusal{QStringLiteral("警告"), text, box};
}

Refusal lineRefusal(const QString &text)
{
    return Refusal{QStringLiteral("提示"), text, {}};
}
} // namespace

std::optional<Refusal> header(const QHash<QString, QString> &texts)
{
    static const QList<std::pair<const char *, const char *>> required = {
        {"Edit_Bill", "单据编号不能为空"},    {"Combo_shifa", "始发地不能为空"},
        {"Combo_md", "目的地不能为空"},       {"Combo_ck", "仓库不能为空"},
        {"Combo_jc", "进仓方式不能为空"},     {"Combo_yunshu", "运输方式不能为空"},
        {"Combo_fukuan", "付款单位不能为空"}, {"Combo_fs", "付款方式不能为空"},
        {"Combo_bz", "结算币种不能为空"}};
    // The list's order decides which message shows when several boxes are empty; a box missing
    // from texts reads as empty.
    for (const auto &[box, message] : required)
        if (texts.value(QLatin1String(box)).isEmpty())
            return headerRefusal(QString::fromUtf8(message), QLatin1String(box));
    const QString fee = texts.value(QStringLiteral("Edit_bj"));
    const QString value = texts.value(QStringLiteral("Edit_je"));
    const QString zero = QStringLiteral("0");
    // Texts are compared exactly. With value "500" and fee "" or "0", the refusal goes to Edit_bj.
    // With fee "10" and value "0", it goes to Edit_je. Fee "10" with value "" passes, because ""
    // is not "0".
    if (value != zero && (fee.isEmpty() || fee == zero))
        return headerRefusal(QStringLiteral("保价费不能为空也不能为0"), QStringLiteral("Edit_bj"));
    if (fee != zero && value == zero)
        return headerRefusal(QStringLiteral("保价金额不能为空也不能为0"),
                             QStringLiteral("Edit_je"));
    return std::nullopt;
}

std::optional<Refusal> numbers(const QHash<QString, QString> &texts, const RecordSet *lines,
                               bool emptyIsBad, int *row)
{
    static const QList<std::pair<const char *, const char *>> boxes = {{"edit_bao", "包装费"},
                                                                       {"edit_tihuo", "提货费"},
                                                                       {"Edit_bj", "保价费"},
                                                                       {"Edit_je", "保价金额"},
                                                                       {"Edit_za", "杂费"}};
    for (const auto &[box, label] : boxes) {
        const NumberReading r = NumberRule::read(QStringView(texts.value(QLatin1String(box))));
        // An empty box is skipped unless emptyIsBad is set; when it is refused, it gets the
        // not-a-number wording rather than an empty-box one.
        if (r.ok() || (r.status == NumberReading::Status::Empty && !emptyIsBad))
            continue;
        const QString name = QString::fromUtf8(label);
        return Refusal{QStringLiteral("提示"),
                       r.status == NumberReading::Status::Empty
                           ? NumberRule::refusal(name, NumberReading::Status::NotNumber)
                           : NumberRule::refusal(name, r),
                       QLatin1String(box)};
    }
    static const QHash<QString, QString> labels = {
        {u"chang"_s, u"长"_s},    {u"kuan"_s, u"宽"_s},        {u"gao"_s, u"高"_s},
        {u"number"_s, u"件数"_s}, {u"saleprice"_s, u"单价"_s}, {u"salemoney"_s, u"金额"_s},
        {u"zzl"_s, u"总重量"_s},  {u"tiji"_s, u"体积"_s},      {u"caiji"_s, u"材积"_s},
        {u"zong"_s, u"数量"_s},   {u"discount"_s, u"折扣"_s}};
    // Cells are checked only when lines are given; checkRows takes the column captions and writes
    // the bad row through row.
    if (lines)
        if (const auto text = NumberRule::checkRows(*lines, labels, row))
            return Refusal{QStringLiteral("提示"), *text, {}};
    return std::nullopt;
}

std::optional<Refusal> line(const RecordSet &lines, int row)
{
    // An out-of-range row, including -1 when no line is current, gives no refusal.
    if (row < 0 || row >= lines.rowCount())
        return std::nullopt;
    // A measure counts as missing when it is empty or zero, however the driver spells zero.
    auto missing = [&](const char *field) {
        const QVariant v = lines.value(row, QLatin1String(field));
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return true;
        bool ok = false;
        const Money m = Money::fromVariant(v, &ok);
        return ok && m.isZero();
    };
    static const QList<std::pair<const char *, const char *>> checks = {
        {"chang", "长不能等于0"},         {"kuan", "宽不能等于0"},
        {"gao", "高也不能等于0"},         {"SalePrice", "单价也不能等于0"},
        {"SaleMoney", "金额也不能等于0"}, {"Number", "件数也不能等于0"}};
    // The first missing field in this order decides the message.
    for (const auto &[field, message] : checks)
        if (missing(field))
            return lineRefusal(QString::fromUtf8(message));
    // The basis need only be non-empty; its value is not checked.
    if (lines.value(row, QStringLiteral("jifei")).toString().isEmpty())
        return lineRefusal(QStringLiteral("计费方式不能为空"));
    return std::nullopt;
}

} // namespace BillChecks
