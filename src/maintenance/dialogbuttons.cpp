/*
 * Builds the button row of a small dialog: the OK button goes back through `ok` for the caller to
 * connect, and Close rejects the dialog.
 */
#include "dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *okCloseRow(QDialog *dialog, const QString &okCaption, QPushButton **ok)
{
    *ok = new QPushButton(okCaption, dialog);
    (*ok)->setObjectName(QStringLiteral("Btn_OK"));
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), dialog);
    close->setObjectName(QStringLiteral("Btn_Close"));
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    // Created without a parent; it belongs to whichever layout the caller adds it to.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(close);
    return row;
}
