#include "finishedfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace FinishedFile {

bool moveIntoPlace(const QString &tmpName, const QString &path, QString *error)
{
    const QByteArray from = QFile::encodeName(tmpName);
    const QByteArray to = QFile::encodeName(path);
    // A temporary file is made for its owner alone; the export gets a new file's rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(from.constData(), 0666 & ~mask) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmpName);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(from.constData(), to.constData(), ec);
    if (ec) {
        QFile::remove(tmpName);
        *error = QString::fromLocal8Bit(ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace FinishedFile
