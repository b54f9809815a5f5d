/*
 * Registers one main-window handler per entry of two command-to-report tables. A design entry
 * opens a modal designer on the report it names, fed with the runner's field names and captions. A
 * preview entry sends the report to the runner's preview. The library and runner are captured by
 * reference, so both must outlive the main window's handlers.
 */
#include "printcommands.h"

#include "mainwindow.h"
#include "model/commandnames.h"
#include "printing/designerwindow.h"
#include "printing/reportlibrary.h"
#include "printing/reportrunner.h"

namespace {

struct Binding
{
    const char *command;
    const char *report;
};

// "报表设置" designs, "报表打印" previews.
constexpr Binding kDesign[] = {
    {CommandName::N11, "frx_cust"},      {CommandName::N26, "frx_Envelop"},
    {CommandName::N53, "frx_EnveLabel"}, {CommandName::MenuItem1, "frx_bj"},
    {CommandName::N55, "frx_Bills"},     {CommandName::N6, "frx_dz"},
};
constexpr Binding kPreview[] = {{CommandName::N21, "frx_cust"}, {CommandName::N47, "frx_Envelop"}};

} // namespace

void installPrintCommands(TFrm_Main &main, ReportLibrary &library, ReportRunner &runner)
{
    TFrm_Main *m = &main;
    for (const Binding &b : kDesign) {
        const QString report = QLatin1String(b.report);
        main.setHandler(QLatin1String(b.command), [m, &library, &runner, report] {
            // A report name the library cannot find makes the command do nothing, with no message.
            if (Report *r = library.find(report)) {
                TFrm_Designer designer(*r, m);
                designer.setFieldNames(runner.fieldNames());
                designer.setFieldCaptions(runner.fieldCaptions());
                // The callback holds the designer by reference, so it may only run while exec()
                // below is running.
                designer.setPreview([&runner, r, &designer](const ReportTemplate &tpl) {
                    runner.previewTemplate(&designer, tpl, r->caption());
                });
                designer.exec();
            }
        });
    }
    for (const Binding &b : kPreview) {
        const QString report = QLatin1String(b.report);
        main.setHandler(QLatin1String(b.command), [m, &runner, report] {
            runner.preview(m, report, ReportPrinter::Lines::AsHeld);
        });
    }
}
