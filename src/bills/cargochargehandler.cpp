/*
 * Recomputes derived cargo-line values whenever a field of the watched RecordSet changes. The
 * changed field's name picks the work: the dimension fields recompute volume and then amount, and
 * jifei, SalePrice and zzl recompute the amount only. The handler's own setValue calls fire
 * fieldChanged again; m_writing turns those back at the door.
 */
#include "cargochargehandler.h"

#include "cargocharges.h"
#include "model/recordset.h"
#include "money.h"

#include <QScopedValueRollback>

namespace {

enum class Input { None, Dimension, AmountOnly };

// Names compare without regard to case, so "NUMBER" counts as a dimension.
Input inputKind(const QString &field)
{
    static const QStringList dimensions = {QStringLiteral("chang"), QStringLiteral("kuan"),
                                           QStringLiteral("gao"), QStringLiteral("Number")};
    static const QStringList amountInputs = {QStringLiteral("jifei"), QStringLiteral("SalePrice"),
                                             QStringLiteral("zzl")};
    if (dimensions.contains(field, Qt::CaseInsensitive))
        return Input::Dimension;
    if (amountInputs.contains(field, Qt::CaseInsensitive))
        return Input::AmountOnly;
    return Input::None;
}

} // namespace

CargoChargeHandler::CargoChargeHandler(RecordSet &lines, QObject *parent)
    : QObject(parent), m_lines(lines)
{
    connect(&m_lines, &RecordSet::fieldChanged, this,
            [this](int row, int field) { onFieldChanged(row, field); });
}

void CargoChargeHandler::onFieldChanged(int row, int field)
{
    // A change the handler made itself (m_writing set) or a change while switched off is ignored.
    if (!m_enabled || m_writing)
        return;
    // Looked up by name each time: the set may have been reopened on other columns.
    switch (inputKind(m_lines.fieldName(field))) {
    case Input::Dimension:
        // Volume goes first because the amount may be priced on the tiji or caiji just written.
        recomputeVolume(row);
        recomputeAmount(row);
        break;
    case Input::AmountOnly:
        recomputeAmount(row);
        break;
    case Input::None:
        break;
    }
}

void CargoChargeHandler::recomputeVolume(int row)
{
    const CargoVolume v = cargoVolume(number(row, "chang"), number(row, "Number"),
                                      number(row, "kuan"), number(row, "gao"));
    // QScopedValueRollback restores m_writing when the function returns, so the fieldChanged
    // signals from these two writes return at once.
    const QScopedValueRollback<bool> writing(m_writing, true);
    m_lines.setValue(row, QStringLiteral("caiji"), v.caiji);
    m_lines.setValue(row, QStringLiteral("tiji"), v.tiji);
}

void CargoChargeHandler::recomputeAmount(int row)
{
    const QString jifei = m_lines.value(row, QStringLiteral("jifei")).toString();
    const std::optional<Money> amount =
        cargoLineAmount(jifei, Money::fromVariant(m_lines.value(row, QStringLiteral("SalePrice"))),
                        number(row, "tiji"), number(row, "caiji"), number(row, "zzl"));
    // A jifei without a rule, or an amount out of range, leaves SaleMoney as it is.
    if (!amount)
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    m_lines.setValue(row, QStringLiteral("SaleMoney"), amount->toDouble());
}

double CargoChargeHandler::number(int row, const char *field) const
{
    // Empty and unreadable values count as 0; the save checks catch them.
    const QVariant v = m_lines.value(row, QString::fromLatin1(field));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}
