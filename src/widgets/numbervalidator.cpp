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
    // Too big stays typable only as far as it is a prefix; the save names the column.
    if (r.status == NumberReading::Status::OutOfRange)
        return Intermediate;
    return NumberRule::isPrefix(QStringView(input).trimmed(), m_kind) ? Intermediate : Invalid;
}

void NumberValidator::apply(QLineEdit *edit, ColumnKind kind)
{
    edit->setValidator(new NumberValidator(kind, edit));
}
