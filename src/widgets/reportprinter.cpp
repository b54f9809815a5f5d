/*
 * Holds one process-wide ReportPrinter pointer that install() replaces. The static helpers forward
 * to it, or answer with Prompt::notYet when none is installed.
 */
#include "reportprinter.h"

#include "seams.h"

namespace {
ReportPrinter *g_printer = nullptr;
}

ReportPrinter *ReportPrinter::current()
{
    return g_printer;
}

void ReportPrinter::install(ReportPrinter *printer)
{
    g_printer = printer;
}

void ReportPrinter::previewReport(QWidget *parent, const QString &report, Lines lines)
{
    if (g_printer)
        g_printer->preview(parent, report, lines);
    else
        Prompt::notYet(parent);
}

void ReportPrinter::printWithAmountInWords(QWidget *parent, const QString &report, Lines lines)
{
    if (g_printer)
        g_printer->previewWithAmountInWords(parent, report, lines);
    else
        Prompt::notYet(parent);
}
