/*
 * Asks Yes/No/Cancel only when there are changes. Yes returns save()'s result, No returns true,
 * and any other answer returns false.
 */
#include "unsavedinput.h"

#include "seams.h"

bool mayDropInput(QWidget *editor, bool changed, const std::function<bool()> &save)
{
    if (!changed)
        return true;
    const int answer = Seams::current().message(
        editor, QStringLiteral("提示"), QStringLiteral("数据已修改，是否保存？"),
        Seams::Icon::Question, Seams::Yes | Seams::No | Seams::Cancel);
    if (answer == Seams::Yes)
        return save();
    return answer == Seams::No;
}
