#pragma once

#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPrinter;
struct ReportDocument;

// How a prepared report goes to a printer: its paper as the printer knows it (a standard
// size with its orientation, else a custom size named by its millimetres), margins none,
// and the job named so the queue shows what it is.
namespace PrintSetup {

// The layout for a sheet of `size` millimetres as the report lays it out (wider than high
// for landscape): A4 297 × 210 is A4 turned; 210 × 100 is a custom size "210 x 100 mm".
QPageLayout pageLayout(const QSizeF &size);
// Sets paper, orientation, margins, job name and the pages a dialog may choose from.
void prepare(QPrinter &printer, const ReportDocument &doc, const QString &jobName);

} // namespace PrintSetup
