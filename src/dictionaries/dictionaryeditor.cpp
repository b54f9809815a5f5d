/*
 * The add and edit dialog, built from a DictionaryKind: one line edit per field in the kind's
 * field order, a four-button navigator, and OK and close buttons. In Edit mode the boxes show the
 * shared set's current row and the navigator moves through it. In Add mode the navigator stays
 * disabled and the boxes start blank. save() checks that the set is open, writes texts() in column
 * order through saveRow, and closes only when both succeed.
 */
#include "dictionaryeditor.h"

#include "dictionarykind.h"
#include "dictionaryrules.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DictionaryEditor::DictionaryEditor(TFrm_Data &data, const DictionaryKind &kind, Mode mode,
                                   QWidget *parent)
    : QDialog(parent), m_data(data), m_kind(kind), m_set(kind.set(data)), m_mode(mode)
{
    setObjectName(kind.editorName);
    auto *group = new QGroupBox(kind.groupCaption(), this);
    auto *form = new QFormLayout(group);
    for (const DictionaryField &f : kind.fields) {
        auto *box = new QLineEdit(group);
        box->setObjectName(f.editorBox);
        // The column's width bounds the box, so a long text cannot fail the save.
        if (const int max = Schema::maxLength(kind.table, f.column); max > 0)
            box->setMaxLength(max);
        box->setMinimumWidth(240);
        form->addRow(f.editorLabel, box);
        m_boxes << box;
    }

    auto *bottom = new QHBoxLayout;
    const char *navNames[] = {"Btn_First", "Btn_Prior", "Btn_Next", "Btn_Last"};
    const QString navCaptions[] = {QStringLiteral("第一条"), QStringLiteral("前一条"),
                                   QStringLiteral("后一条"), QStringLiteral("末一条")};
    const QString navHints[] = {QStringLiteral("第一条记录"), QStringLiteral("前一条记录"),
                                QStringLiteral("后一条记录"), QStringLiteral("最后一条记录")};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(navCaptions[i], this);
        b->setObjectName(QLatin1String(navNames[i]));
        b->setToolTip(navHints[i]);
        b->setAutoDefault(false);
        // The captured index ties each button to move()'s cases 0 to 3 and to its m_nav slot in
        // updateNavigator().
        connect(b, &QPushButton::clicked, this, [this, i] { move(i); });
        bottom->addWidget(b);
        m_nav << b;
    }
    bottom->addStretch();
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("Btn_OK"));
    addSaveShortcut(m_ok);
    m_ok->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    exit->setObjectName(QStringLiteral("Bit_Exit"));
    exit->setAutoDefault(false);
    bottom->addWidget(m_ok);
    bottom->addWidget(exit);
    connect(m_ok, &QPushButton::clicked, this, &DictionaryEditor::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bottom);

    if (m_mode == Mode::Add) {
        setWindowTitle(kind.addCaption());
        m_ok->setText(QStringLiteral("新增(&A)"));
    } else {
        setWindowTitle(kind.editCaption());
        m_ok->setText(QStringLiteral("保存(&S)"));
        // Only Edit fills the boxes from the current row; Add leaves them empty.
        loadCurrent();
    }
    updateNavigator();
}

QStringList DictionaryEditor::texts() const
{
    QStringList out;
    for (const QLineEdit *b : m_boxes)
        out << b->text();
    return out;
}

bool DictionaryEditor::save()
{
    // The open check comes before the write. Either failure reports m_set->lastError() and keeps
    // the dialog and its boxes as they were.
    if (!Dictionaries::ensureOpen(m_data, m_kind) ||
        !Dictionaries::saveRow(m_set, m_kind.columns(), texts(), m_mode == Mode::Edit)) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("保存失败：%1").arg(m_set->lastError()));
        return false;
    }
    accept();
    return true;
}

void DictionaryEditor::move(int how)
{
    // Ignored in Add mode, so moving cannot overwrite what the operator is typing for a new
    // record.
    if (m_mode != Mode::Edit || !m_set->isOpen())
        return;
    switch (how) {
    case 0:
        m_set->first();
        break;
    case 1:
        m_set->prior();
        break;
    case 2:
        m_set->next();
        break;
    case 3:
        m_set->last();
        break;
    }
    // Reloads the boxes and the button states after every move, so they always follow the set's
    // current row.
    loadCurrent();
    updateNavigator();
}

void DictionaryEditor::loadCurrent()
{
    // With the set closed the list is empty, and value(i) yields empty strings, so every box is
    // cleared.
    const QStringList values =
        m_set->isOpen() ? Dictionaries::currentValues(m_set, m_kind.columns()) : QStringList();
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setText(values.value(i));
}

void DictionaryEditor::updateNavigator()
{
    // For example, with 5 rows: at row 0, first and prior are off and next and last are on; at row
    // 4 it is the reverse. Row -1, meaning no current row, turns all four off.
    const bool bound = m_mode == Mode::Edit && m_set->isOpen();
    const int row = m_set->currentRow();
    const int count = m_set->rowCount();
    m_nav[0]->setEnabled(bound && row > 0);
    m_nav[1]->setEnabled(bound && row > 0);
    m_nav[2]->setEnabled(bound && row >= 0 && row < count - 1);
    m_nav[3]->setEnabled(bound && row >= 0 && row < count - 1);
}
