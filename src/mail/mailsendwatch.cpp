/*
 * Runs SmtpSender::send on a worker QThread while a local event loop keeps the window alive, and
 * every 100 ms asks the progress box whether the send is still wanted, setting the cancel flag the
 * sender polls when it is not.
 */
#include "mailsendwatch.h"

#include "widgets/progressbox.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

SendResult sendWatched(QWidget *parent, const SmtpAccount &account, const QString &to,
                       const QByteArray &mime)
{
    std::atomic_bool cancel{false};
    SendResult result;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { result = SmtpSender::send(account, to, mime, &cancel); }));
    ProgressBox box(parent, 0, QStringLiteral("发送邮件"), QStringLiteral("正在发送邮件..."));
    const auto stillWanted = box.callback();
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!stillWanted(-1))
            cancel = true;
    });
    tick.start(100);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    // wait makes sure the thread has stopped and written result before it is returned.
    worker->wait();
    return result;
}
