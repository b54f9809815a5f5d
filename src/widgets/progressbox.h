#pragma once

#include <QProgressDialog>
#include <QString>

#include <functional>
#include <memory>

class WorkNote;

class QWidget;

// A bar with 取消 that shows itself when work takes longer than a second. The work hears
// callback(): the steps done (a negative count when it cannot say how far it is: the bar then
// only moves), and returns false once 取消 was pressed.
// What a writer that was stopped by 取消 gives as its reason; callers compare against it to
// tell a cancel (nothing to report) from a failure.
inline const QString kExportCancelled = QStringLiteral("导出已取消");

class ProgressBox
{
public:
    // `steps` 0: the work has no measure; the bar shows that it is busy.
    ProgressBox(QWidget *parent, int steps, const QString &title,
                const QString &label = QStringLiteral("正在导出..."));
    ~ProgressBox();
    ProgressBox(const ProgressBox &) = delete;
    ProgressBox &operator=(const ProgressBox &) = delete;

    std::function<bool(int)> callback();

private:
    QProgressDialog m_dialog;
    QString m_label;
    // A lost connection is said in the box's label, which shows at once.
    std::unique_ptr<WorkNote> m_note;
};
