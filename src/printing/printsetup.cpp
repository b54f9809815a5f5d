/*
 * Turns a report's sheet size in millimetres into a printer page layout and applies it, together
 * with the job name and an empty page range, to a QPrinter.
 */
#include "printsetup.h"

#include "reportdocument.h"

#include <QPageSize>
#include <QPrinter>

namespace PrintSetup {

QPageLayout pageLayout(const QSizeF &size)
{
    // The size is matched as portrait so a sheet laid out wider than high still finds its standard
    // size; the orientation comes from the original width and height.
    const QSizeF portrait(std::min(size.width(), size.height()),
                          std::max(size.width(), size.height()));
    const QPageSize::PageSizeId id =
        QPageSize::id(portrait, QPageSize::Millimeter, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom) {
        const auto orientation =
            size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
        return QPageLayout(QPageSize(id), orientation, QMarginsF());
    }
    // A custom sheet is fed as designed; its name says its size.
    const QString name = QStringLiteral("%1 x %2 mm")
                             .arg(QString::number(size.width()), QString::number(size.height()));
    // A custom size keeps its width and height exactly as given and is always portrait.
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, name, QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF());
}

void prepare(QPrinter &printer, const ReportDocument &doc, const QString &jobName)
{
    if (!doc.pages.isEmpty())
        printer.setPageLayout(pageLayout(doc.pages.first().size));
    printer.setFullPage(true);
    printer.setDocName(jobName);
    // (0, 0) means no range, which printTo reads as every page.
    printer.setFromTo(0, 0);
}

} // namespace PrintSetup
