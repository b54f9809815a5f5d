#pragma once

#include "model/refusal.h"

#include <QHash>
#include <QString>

#include <optional>

// The checks before a quotation is saved.
namespace QuotationRules {

inline const QString kCaption = QStringLiteral("提醒");

// Every box must hold more than blanks, checked in the order of the form. `texts` are the
// boxes' texts by T_bj column; the refusal's focus names the column of the empty box.
std::optional<Refusal> check(const QHash<QString, QString> &texts);

} // namespace QuotationRules
