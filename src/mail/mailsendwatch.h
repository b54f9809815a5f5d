#pragma once

#include "smtpsender.h"

class QWidget;

// Runs a send on a thread of its own while the window stays alive, with a bar with 取消 that
// shows when the server is slow. The send's own time limits end it in any case.
SendResult sendWatched(QWidget *parent, const SmtpAccount &account, const QString &to,
                       const QByteArray &mime);
