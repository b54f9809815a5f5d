#include "progressbox.h"

#include <QCoreApplication>

ProgressBox::ProgressBox(QWidget *parent, int steps, const QString &title, const QString &label)
    : m_dialog(label, QStringLiteral("取消"), 0, steps, parent)
{
    m_dialog.setWindowTitle(title);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(1000);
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
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    };
}
