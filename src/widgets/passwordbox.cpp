/*
 * Makes a line edit show '*' for each typed character: a proxy style, parented to the box, answers
 * the password-character hint with '*', and the box is switched to password echo.
 */
#include "passwordbox.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {
class StarStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        // Every other hint comes from the base style.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

void hideAsStars(QLineEdit *edit)
{
    // The style belongs to the box, so it goes with it.
    auto *style = new StarStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}
