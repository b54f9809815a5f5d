#include "xlsxreader.h"

#include "celltext.h"

#include <QFile>

#include <ixion/address.hpp>
#include <ixion/cell.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/spreadsheet/view.hpp>

#include <exception>

namespace ss = orcus::spreadsheet;

namespace XlsxReader {

namespace {

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The number format of a cell: its format record names an Excel format id, which is either
// one of the workbook's own formats (with a code) or a built-in one.
CellText::NumberFormat numberFormat(const ss::document &doc, const ss::sheet &sh, int row, int col)
{
    const ss::styles &styles = doc.get_styles();
    const ss::cell_format_t *cf = styles.get_cell_format(sh.get_cell_format(row, col));
    if (!cf)
        return {};
    const size_t id = cf->number_format;
    for (size_t i = 0; i < styles.get_number_format_count(); ++i) {
        const ss::number_format_t *nf = styles.get_number_format(i);
        if (nf && nf->identifier == id)
            return CellText::classify(int(id), text(nf->format_string));
    }
    return CellText::classify(int(id), QString());
}

class CellReader
{
public:
    CellReader(const ss::document &doc, const ss::sheet &sh, ss::sheet_t index)
        : m_doc(doc), m_sheet(sh), m_index(index), m_date1904(doc.get_origin_date().year == 1904)
    {
    }

    // `displayed`: as the cell's number format shows it; otherwise the plain value.
    QString cell(int row, int col, bool displayed) const
    {
        const ixion::model_context &cx = m_doc.get_model_context();
        const ixion::abs_address_t at(m_index, row, col);
        switch (cx.get_celltype(at)) {
        case ixion::celltype_t::string:
            return text(cx.get_string_value(at));
        case ixion::celltype_t::numeric:
            return numeric(cx.get_numeric_value(at), row, col, displayed);
        case ixion::celltype_t::boolean:
            return cx.get_boolean_value(at) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ixion::celltype_t::formula:
            return formula(cx.get_formula_cell(at), row, col, displayed);
        default:
            return QString();
        }
    }

private:
    QString numeric(double v, int row, int col, bool displayed) const
    {
        if (!displayed)
            return CellText::number(v);
        return CellText::formatted(v, numberFormat(m_doc, m_sheet, row, col), m_date1904);
    }

    // The result the workbook stored with the formula; nothing is recalculated.
    QString formula(const ixion::formula_cell *fc, int row, int col, bool displayed) const
    {
        if (!fc)
            return QString();
        try {
            const ixion::formula_result r =
                fc->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
            switch (r.get_type()) {
            case ixion::formula_result::result_type::value:
                return numeric(r.get_value(), row, col, displayed);
            case ixion::formula_result::result_type::string:
                return QString::fromStdString(r.get_string());
            case ixion::formula_result::result_type::error:
                return text(ixion::get_formula_error_name(r.get_error()));
            default:
                return QString();
            }
        } catch (const std::exception &) {
            return QString(); // no stored result
        }
    }

    const ss::document &m_doc;
    const ss::sheet &m_sheet;
    ss::sheet_t m_index;
    bool m_date1904;
};

ss::sheet_t activeSheet(const ss::document &doc, const ss::view &view)
{
    const ss::sheet_t active = view.get_active_sheet();
    return active >= 0 && size_t(active) < doc.get_sheet_count() ? active : 0;
}

} // namespace

bool read(const QString &path, QList<QStringList> *cells, QString *error)
{
    cells->clear();
    try {
        ss::document doc{ss::range_size_t{1048576, 16384}};
        ss::view view{doc};
        ss::import_factory factory{doc, view};
        orcus::orcus_xlsx loader{&factory};
        loader.read_file(QFile::encodeName(path).toStdString());
        if (doc.get_sheet_count() == 0) {
            *error = QStringLiteral("工作簿中没有工作表");
            return false;
        }
        const ss::sheet_t index = activeSheet(doc, view);
        const ss::sheet *sh = doc.get_sheet(index);
        const ixion::abs_range_t used = sh->get_data_range();
        if (!used.valid())
            return true; // an empty sheet
        const CellReader reader(doc, *sh, index);
        for (int row = 0; row <= used.last.row; ++row) {
            QStringList line;
            for (int col = 0; col <= used.last.column; ++col)
                line << reader.cell(row, col, row > 0);
            cells->append(line);
        }
        return true;
    } catch (const std::exception &e) {
        *error =
            QStringLiteral("文件已损坏或不是.xlsx工作簿(%1)").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace XlsxReader
