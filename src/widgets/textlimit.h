#pragma once

#include <QString>
#include <QStringView>

class QLineEdit;

// Length limits in whole characters (code points), as the database counts them: an emoji is
// one character, and a cut never leaves half of a surrogate pair.
namespace TextLimit {

int count(QStringView text);
// The first `maxChars` characters; the text itself when it is not longer. 0 or less: no limit.
QString cut(const QString &text, int maxChars);
// Limits what is typed or pasted into the box to `maxChars` characters; what goes over is
// taken back where it was put in. Text set by the program is left whole.
void apply(QLineEdit *edit, int maxChars);
// The limit apply() put on the box; 0 for none.
int limitOf(const QLineEdit *edit);

} // namespace TextLimit
