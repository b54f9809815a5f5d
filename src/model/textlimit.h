#pragma once

#include <QString>
#include <QStringView>

// Length limits in whole characters (code points), as the database counts them: an emoji is
// one character, and a cut never leaves half of a surrogate pair.
namespace TextLimit {

int count(QStringView text);
// The first `maxChars` characters; the text itself when it is not longer. 0 or less: no limit.
QString cut(const QString &text, int maxChars);

} // namespace TextLimit
