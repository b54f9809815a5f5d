#pragma once

#include "model/schema.h"

#include <QValidator>

class QLineEdit;

// Lets a box take only what NumberRule reads as a number of the column (or the start of one),
// so "1,5" and letters never get in whatever the desktop's locale.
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
