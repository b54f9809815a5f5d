/*
 * Holds the non-template checks that EditorEntry::open and the editor commands call before an
 * editor opens.
 */
#include "editorentry.h"

#include "model/detaillink.h"
#include "model/recordset.h"
#include "seams.h"

namespace EditorEntry {

bool hasCurrentRow(const RecordSet &set)
{
    return set.isOpen() && set.currentRow() >= 0;
}

bool detailsOpen(DetailLink &link, const RecordSet &details, QWidget *parent)
{
    if (link.ensureOpen())
        return true;
    // The reason shown is the detail set's last error.
    Prompt::error(parent, QStringLiteral("错误"), details.lastError());
    return false;
}

} // namespace EditorEntry
