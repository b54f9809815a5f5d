#include "importstart.h"

#include "customerimport.h"
#include "model/apphome.h"
#include "model/datamodule.h"
#include "sheetreader.h"
#include "widgets/seams.h"

#include <QDir>
#include <QFileInfo>

namespace ImportStart {

namespace {

// Files past this size are not held: the headers are read and the rows counted now, the rows
// read again as they are imported. A smaller sheet is held whole (the failure list and the
// failed-rows file take their rows from it).
constexpr qint64 kStreamAbove = 16 << 20;

bool readSheet(const QString &path, SheetData *sheet, QString *error)
{
    if (QFileInfo(path).size() <= kStreamAbove)
        return SheetReader::read(path, sheet, error);
    *sheet = SheetData();
    SheetReader::RowVisitor visitor;
    visitor.headers = [sheet](const QStringList &headers) {
        sheet->headers = headers;
        return true;
    };
    visitor.row = [](int, const QStringList &) { return true; };
    SheetReader::StreamOutcome counted;
    if (!SheetReader::stream(path, visitor, &counted, error)) {
        *sheet = SheetData();
        return false;
    }
    sheet->streamPath = path;
    sheet->streamedRows = counted.dataRows;
    sheet->blankRows = counted.blankRows;
    return true;
}

} // namespace

bool prepare(TFrm_Data &data, QWidget *parent, SheetData *sheet)
{
    const QString path = Seams::current().openFileName(
        parent, QStringLiteral("Excel文件导入到数据库"), AppHome::dir(), kFilter);
    if (path.isEmpty())
        return false;
    const QString shown = QDir::toNativeSeparators(path);
    QString reason;
    if (!readSheet(path, sheet, &reason)) {
        Prompt::warn(parent, QStringLiteral("警告"),
                     QStringLiteral("无法读取文件 %1:\n%2").arg(shown, reason));
        return false;
    }
    if (sheet->headers.isEmpty()) {
        Prompt::warn(parent, QStringLiteral("警告"),
                     QStringLiteral("文件 %1 的工作表是空的,没有可导入的数据.").arg(shown));
        return false;
    }
    QString error;
    if (!CustomerImport::prefill(data.db(), CustomerImport::kTarget, sheet->headers, &error)) {
        Prompt::error(parent, QStringLiteral("警告"),
                      QStringLiteral("写入字段映射失败:\n%1").arg(error));
        return false;
    }
    return true;
}

} // namespace ImportStart
