#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

// Nothing thrown inside a command or an event handler may end the program and take the
// operator's typed input with it: the guard turns it into a message (through the seams) and
// the program goes on where it was.
namespace ExceptionGuard {

// Runs `work`; anything it throws is reported as "`what`失败：…" and false is returned.
bool run(QWidget *parent, const QString &what, const std::function<void()> &work);
// The operator's words for what was thrown.
QString describe(std::exception_ptr thrown);

} // namespace ExceptionGuard

// The program's application object: every event is delivered inside the guard.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};
