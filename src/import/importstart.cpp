#include "importstart.h"

#include "customerimport.h"
#include "model/apphome.h"
#include "model/datamodule.h"
#include "sheetreader.h"
#include "widgets/seams.h"

#include <QDir>

namespace ImportStart {

bool prepare(TFrm_Data &data, QWidget *parent, SheetData *sheet)
{
    const QString path = Seams::current().openFileName(
        parent, QStringLiteral("Excel文件导入到数据库"), AppHome::dir(), kFilter);
    if (path.isEmpty())
        return false;
    const QString shown = QDir::toNativeSeparators(path);
    QString reason;
    if (!SheetReader::read(path, sheet, &reason)) {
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
