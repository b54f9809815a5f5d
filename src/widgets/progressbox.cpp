/*
 * Wraps a window-modal QProgressDialog that appears only when the work lasts over a second, and
 * gives the work a callback that moves the bar and reports 取消. A WorkNote adds its note under the
 * label and shows the dialog at once.
 */
#include "progressbox.h"

#include "worknote.h"

#include <QCoreApplication>

ProgressBox::ProgressBox(QWidget *parent, int steps, const QString &title, const QString &label)
    : m_dialog(label, QStringLiteral("取消"), 0, steps, parent), m_label(label)
{
    m_dialog.setWindowTitle(title);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(1000);
    m_note = std::make_unique<WorkNote>([this](const QString &note) {
        m_dialog.setLabelText(note.isEmpty() ? m_label : m_label + u'\n' + note);
        if (!note.isEmpty())
            m_dialog.show();
    });
}

ProgressBox::~ProgressBox()
{
    m_dialog.reset();
}

std::function<bool(int)> ProgressBox::callback()
{
    return [this](int done) {
        if (done >= 0 && m_dialog.maximum() > 0)
            m_dialog.setValue(done);
        // Events are run here so the dialog repaints and 取消 can be pressed during the work.
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    };
}
