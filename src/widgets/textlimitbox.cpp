#include "textlimitbox.h"

#include <QLineEdit>

namespace {
const char *const kLimitProperty = "k7CharLimit";
}

namespace TextLimit {

void apply(QLineEdit *edit, int maxChars)
{
    if (maxChars <= 0)
        return;
    edit->setProperty(kLimitProperty, maxChars);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maxChars](const QString &t) {
        int over = count(t) - maxChars;
        if (over <= 0)
            return;
        // Take back the characters just before the cursor: those were put in last.
        qsizetype end = edit->cursorPosition();
        qsizetype start = end;
        while (over > 0 && start > 0) {
            --start;
            if (t[start].isLowSurrogate() && start > 0 && t[start - 1].isHighSurrogate())
                --start;
            --over;
        }
        QString kept = t.left(start) + t.mid(end);
        // Over even so (the cursor was at the start): cut the end.
        kept = cut(kept, maxChars);
        edit->setText(kept);
        edit->setCursorPosition(int(qMin(start, kept.size())));
    });
}

int limitOf(const QLineEdit *edit)
{
    return edit->property(kLimitProperty).toInt();
}

} // namespace TextLimit
