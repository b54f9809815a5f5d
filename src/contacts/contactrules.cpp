/*
 * Decides, from the current operator and a row's F_User owner, whether a recipient may be changed
 * or deleted, and which company text to show.
 */
#include "contactrules.h"

#include "model/currentoperator.h"

namespace ContactRules {

bool mayChange(const CurrentOperator &op, const QString &owner)
{
    return !op.isPlainUser() || owner == op.name();
}

std::optional<Refusal> checkDelete(const CurrentOperator &op, const QString &owner)
{
    // Only a permit of 0 deletes any row; every other permit needs an exact owner match.
    if (op.permit() != 0 && owner != op.name())
        return Refusal{kCaption, QStringLiteral("不是你的联系人，你没有权限删除！"), {}};
    return std::nullopt;
}

QString shownCompany(const QString &recipientCompany, const QString &customerCompany)
{
    return recipientCompany.trimmed().isEmpty() ? customerCompany : recipientCompany;
}

} // namespace ContactRules
