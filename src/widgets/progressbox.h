#pragma once

#include <QProgressDialog>
#include <QString>

#include <functional>

class QWidget;

// A bar with 取消 that shows itself when the work takes longer than a second. The work hears
// its progress through callback(): a step done, false once 取消 is pressed. A maximum of 0
// shows a bar that only says the work goes on (how many steps is not known beforehand).
class ProgressBox
{
public:
    ProgressBox(QWidget *parent, int maximum, const QString &title,
                const QString &label = QStringLiteral("正在导出..."));
    ~ProgressBox();
    std::function<bool(int)> callback();

private:
    QProgressDialog m_dialog;
};
