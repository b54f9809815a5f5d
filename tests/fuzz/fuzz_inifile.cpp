// Config.ini as any bytes: read, looked up, changed and written back.
#include "model/inifile.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The process id makes each process write its own file, so parallel fuzzing jobs do not
    // overwrite each other's input. Being static, the path is built once.
    static const QString path =
        QDir::tempPath() + QStringLiteral("/k7-fuzz-%1.ini").arg(::getpid());
    {
        // The scope closes the file, so the bytes are flushed before IniFile reads them.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    IniFile ini(path);
    (void)ini.value(QStringLiteral("DBConn"), QStringLiteral("Driver"));
    (void)ini.intValue(QStringLiteral("DBConn"), QStringLiteral("Port"), 5432);
    ini.setValue(QStringLiteral("other"), QStringLiteral("Awoke"), 1);
    // A fresh reader on the same path must see the value just written; otherwise the abort makes
    // the fuzzer report the input.
    IniFile again(path);
    if (again.intValue(QStringLiteral("other"), QStringLiteral("Awoke"), 0) != 1)
        abort();
    return 0;
}
