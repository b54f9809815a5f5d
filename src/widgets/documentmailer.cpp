/*
 * Keeps the one installed mailer in a file-level pointer; mailReport passes the request to it, or
 * shows the not-yet prompt when none is installed.
 */
#include "documentmailer.h"

#include "seams.h"

namespace {
DocumentMailer *g_mailer = nullptr;
}

DocumentMailer *DocumentMailer::current()
{
    return g_mailer;
}

void DocumentMailer::install(DocumentMailer *mailer)
{
    g_mailer = mailer;
}

void DocumentMailer::mailReport(QWidget *parent, const QString &report, Lines lines)
{
    if (g_mailer)
        g_mailer->mail(parent, report, lines);
    else
        Prompt::notYet(parent);
}
