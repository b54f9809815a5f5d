#pragma once

#include "reportprinter.h"

#include <QString>

class QWidget;

// How screens below the app ask for a document to be sent by e-mail ("发送邮件"): the app
// installs the real mailer; without one the buttons answer that the function is still to come.
class DocumentMailer
{
public:
    using Lines = ReportPrinter::Lines;

    virtual ~DocumentMailer() = default;
    // Prepares `report` (frx_Bills, frx_dz or frx_bj) as PDF over the current bill or
    // quotation and lets the operator send it.
    virtual void mail(QWidget *parent, const QString &report, Lines lines) = 0;

    static DocumentMailer *current();
    static void install(DocumentMailer *mailer);

    // The installed mailer's work, or "该功能尚未完成" without one.
    static void mailReport(QWidget *parent, const QString &report, Lines lines);
};
