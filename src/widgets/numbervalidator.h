#pragma once

#include "model/schema.h"

#include <QValidator>

class QLineEdit;

// Marks a box's text acceptable only when NumberRule reads it as a number of the column,
// whatever the desktop's locale. It never refuses a keystroke: what is typed stays on screen
// and the save refuses it naming the column ("长必须是数字，小数点请用“.”").
class NumberValidator : public QValidator
{
    Q_OBJECT
public:
    explicit NumberValidator(ColumnKind kind, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // Puts a validator for `kind` on the box.
    static void apply(QLineEdit *edit, ColumnKind kind = ColumnKind::Float);

private:
    ColumnKind m_kind;
};
