#pragma once

#include "model/refusal.h"

#include <QString>

#include <optional>

class CurrentOperator;

// What may be done with a recipient, and how its company is shown.
namespace ContactRules {

inline const QString kCaption = QStringLiteral("提示");
inline const QString kConfirmDelete = QStringLiteral("你确定要删除该联系人吗！");

// An ordinary user saves changes to his own recipients only.
bool mayChange(const CurrentOperator &op, const QString &owner);
// Anyone but an administrator deletes his own recipients only.
std::optional<Refusal> checkDelete(const CurrentOperator &op, const QString &owner);
// The recipient's own company; the customer's while the recipient has none.
QString shownCompany(const QString &recipientCompany, const QString &customerCompany);

} // namespace ContactRules
