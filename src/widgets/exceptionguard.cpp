/*
 * Turns anything thrown into an operator message. run wraps a single piece of work.
 * GuardedApplication::notify wraps every event delivery and hands what it caught to run, so both
 * report in the same words.
 */
#include "exceptionguard.h"

#include "seams.h"

#include <QWidget>

#include <new>

namespace ExceptionGuard {

QString describe(std::exception_ptr thrown)
{
    try {
        // Rethrowing lets the catch clauses sort by type; bad_alloc is also a std::exception, so
        // its clause must come first.
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("内存不足，这一步没有做完。已输入的内容仍在屏幕上，"
                              "请保存后关闭其他窗口再试");
    } catch (const std::exception &e) {
        return QStringLiteral("程序出错(%1)，这一步没有做完。已输入的内容仍在屏幕上")
            .arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("程序出错，这一步没有做完。已输入的内容仍在屏幕上");
    }
}

bool run(QWidget *parent, const QString &what, const std::function<void()> &work)
{
    std::exception_ptr thrown;
    try {
        work();
        return true;
    } catch (...) {
        thrown = std::current_exception();
    }
    // Reported outside the handler: the message box runs an event loop of its own.
    try {
        // With an empty `what` only the description is shown, as for errors caught in event
        // delivery.
        Prompt::error(parent, QStringLiteral("错误"),
                      what.isEmpty() ? describe(thrown)
                                     : QStringLiteral("%1失败：%2").arg(what, describe(thrown)));
    } catch (...) {
        // Even a failure to show the message must not escape; it is logged and run still returns
        // false.
        qCritical("k7: an error could not be shown");
    }
    return false;
}

} // namespace ExceptionGuard

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    std::exception_ptr thrown;
    try {
        // The caught exception is stored and reported after the handler, through run with a lambda
        // that rethrows it; false is returned, as for an unhandled event.
        return QApplication::notify(receiver, event);
    } catch (...) {
        thrown = std::current_exception();
    }
    ExceptionGuard::run(activeWindow(), QString(), [&] { std::rethrow_exception(thrown); });
    return false;
}
