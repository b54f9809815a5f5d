#pragma once

#include "model/refusal.h"

#include <QString>

#include <optional>

class Database;

// What the operator typed into the customer editor, trimmed.
struct CustomerKeys
{
    QString code;
    QString company;
    QString tel;
    QString mobile;
    QString fax;
};

namespace CustomerRules {

inline const QString kCaption = QStringLiteral("提醒");
inline const QString kDuplicateCode = QStringLiteral("客户编号有重复!");
inline const QString kSaveFailed = QStringLiteral("保存数据失败!");

// Checks that hold for both modes, in their order: code, name, one of the numbers, and
// telephone different from mobile.
std::optional<Refusal> checkRequired(const CustomerKeys &keys);
// With automatic numbering the code must end in four digits.
std::optional<Refusal> checkNumbering(const CustomerKeys &keys, bool autoNumbering);
// Duplicates in the register: the code (new customers only) and the telephone, mobile and
// fax numbers of other customers. `ownCode` is the edited customer's code; empty when adding.
std::optional<Refusal> checkDuplicates(Database &db, const CustomerKeys &keys,
                                       const QString &ownCode);

} // namespace CustomerRules
