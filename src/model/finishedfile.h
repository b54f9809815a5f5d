#pragma once

#include <QString>

namespace FinishedFile {

// Gives a finished temporary file the rights of a new file (umask) and renames it to `path`,
// so a reader never sees half a file; the temporary file is removed on failure.
bool moveIntoPlace(const QString &tmpName, const QString &path, QString *error);

} // namespace FinishedFile
