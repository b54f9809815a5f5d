#include "numbervalidator.h"

#include "model/numberrule.h"

#include <QLineEdit>

NumberValidator::NumberValidator(ColumnKind kind, QObject *parent)
    : QValidator(parent), m_kind(kind)
{
}

QValidator::State NumberValidator::validate(QString &input, int &) const
{
    const NumberReading r = NumberRule::read(QStringView(input), m_kind);
    if (r.ok())
        return Acceptable;
    // Never Invalid: a box that dropped the keys it does not take would turn "1,5" into 15
    // without a word. What is typed stays; the save refuses it naming the column.
    return Intermediate;
}

void NumberValidator::apply(QLineEdit *edit, ColumnKind kind)
{
    edit->setValidator(new NumberValidator(kind, edit));
}
