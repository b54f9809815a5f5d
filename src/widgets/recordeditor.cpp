/*
 * Base dialog of the record editors, which keeps typed input from being lost. Moving with the
 * navigator, reject and closing all go through mayLeave(). mayLeave() asks through mayDropInput
 * only when the boxes changed and the save button is on, and can store on the way out. Subclasses
 * call makeButtons before offerHistory and showMode, which use its buttons; store() is theirs.
 */
#include "recordeditor.h"

#include "editorbuttons.h"
#include "historywindow.h"
#include "model/recordset.h"
#include "recordnavigator.h"
#include "seams.h"
#include "unsavedinput.h"

#include <QPushButton>
#include <QVBoxLayout>

RecordEditor::RecordEditor(const QString &table, QWidget *parent) : QDialog(parent), m_boxes(table)
{
}

void RecordEditor::guard(RecordNavigator *navigator, QPushButton *save)
{
    m_save = save;
    navigator->setLeaveCheck([this] { return mayLeave(); });
}

void RecordEditor::refuseSave(const RecordSet &set, const QString &caption, const QString &text,
                              const std::function<void()> &reload)
{
    // Only a conflict of kind Changed offers a reload; any other failure is simply shown.
    if (set.lastConflict().kind != WriteConflict::Kind::Changed) {
        Prompt::error(this, caption, text);
        return;
    }
    if (Prompt::ask(this, caption,
                    text + QStringLiteral("。\n是否重新读取该记录？（选\"否\"保留您的输入）")))
        reload();
}

bool RecordEditor::mayLeave()
{
    // With no save button registered, saving counts as possible.
    const bool canSave = !m_save || m_save->isEnabled();
    return mayDropInput(this, canSave && m_boxes.changed(), [this] {
        const bool stored = store();
        // Any save made through the question is remembered, even when a later one fails.
        m_storedOnLeaving = m_storedOnLeaving || stored;
        return stored;
    });
}

void RecordEditor::reject()
{
    if (!mayLeave())
        return;
    // Saved on the way out (是 to the question): the caller hears a save, as after OK.
    if (m_storedOnLeaving)
        done(QDialog::Accepted);
    else
        QDialog::reject();
}

void RecordEditor::done(int result)
{
    // A registered set that is not browsing still holds an edit or insert, and it is cancelled
    // whatever the result.
    if (m_pending && m_pending->state() != RecordSet::State::Browse)
        m_pending->cancel();
    QDialog::done(result);
}

void RecordEditor::makeButtons(const std::function<void()> &load, const std::function<void()> &save)
{
    m_buttons = new EditorButtons(this);
    m_nav = m_buttons->navigator();
    m_ok = m_buttons->ok();
    connect(m_nav, &RecordNavigator::moved, this, load);
    connect(m_ok, &QPushButton::clicked, this, save);
    // OK becomes the save button that guard watches, so disabling OK also silences the question.
    guard(m_nav, m_ok);
}

void RecordEditor::offerHistory(RecordSet *set, bool adding)
{
    QPushButton *b = m_buttons->history();
    b->show();
    b->setEnabled(!adding);
    connect(b, &QPushButton::clicked, this,
            [this, set] { showRecordHistory(this, *set, windowTitle()); });
}

void RecordEditor::layOut(QWidget *form, int formStretch)
{
    auto *top = new QVBoxLayout(this);
    top->addWidget(form, formStretch);
    top->addWidget(m_buttons);
}

void RecordEditor::showMode(bool adding, const QString &addTitle, const QString &editTitle,
                            const QString &saveCaption)
{
    setWindowTitle(adding ? addTitle : editTitle);
    m_ok->setText(adding ? QStringLiteral("新增(&A)") : saveCaption);
}
