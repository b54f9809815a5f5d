/*
 * A dialog with one line edit per field of the kind, in field order. Every edit reruns
 * Dictionaries::search on the shared set and, when that succeeds, emits searched so the list can
 * lay itself out again. The find button runs the search once more and closes only when every box
 * is empty.
 */
#include "dictionarysearchdialog.h"

#include "dictionarykind.h"
#include "dictionaryrules.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/seams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DictionarySearchDialog::DictionarySearchDialog(TFrm_Data &data, const DictionaryKind &kind,
                                               QWidget *parent)
    : QDialog(parent), m_data(data), m_kind(kind)
{
    setObjectName(kind.searchName);
    setWindowTitle(kind.searchCaption());
    auto *form = new QFormLayout;
    for (const DictionaryField &f : kind.fields) {
        auto *box = new QLineEdit(this);
        box->setObjectName(f.searchBox);
        box->setMinimumWidth(220);
        form->addRow(f.searchLabel, box);
        // Every key typed narrows the list at once.
        connect(box, &QLineEdit::textEdited, this, &DictionarySearchDialog::search);
        m_boxes << box;
    }
    auto *ok = new QPushButton(QStringLiteral("查找(&S)"), this);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    ok->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("退出(&Q)"), this);
    exit->setObjectName(QStringLiteral("Btn_Exit"));
    exit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &DictionarySearchDialog::find);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// One text per box, in kind.fields order. Dictionaries::search pairs these texts with
// kind.columns() by position.
QStringList DictionarySearchDialog::texts() const
{
    QStringList out;
    for (const QLineEdit *b : m_boxes)
        out << b->text();
    return out;
}

bool DictionarySearchDialog::search()
{
    // On failure, the message takes the reason from the shared set's lastError().
    if (!Dictionaries::search(m_data, m_kind, texts())) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("查找失败：%1").arg(m_kind.set(m_data)->lastError()));
        return false;
    }
    emit searched();
    return true;
}

void DictionarySearchDialog::find()
{
    // Closing only when every box is empty means the full list has been restored. With any text,
    // the dialog stays open on the filtered result.
    const bool anyText = std::any_of(m_boxes.cbegin(), m_boxes.cend(),
                                     [](const QLineEdit *b) { return !b->text().isEmpty(); });
    if (search() && !anyText)
        accept();
}
