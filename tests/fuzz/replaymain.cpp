// Runs a fuzz target's entry over files without libFuzzer: each argument is a file or a
// folder of files (the committed seeds and every input that once crashed). Any crash or
// sanitizer report fails the ctest that runs it.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool replay(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    const QByteArray bytes = f.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                           size_t(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (QFileInfo(file).fileName() == QLatin1String("README"))
                    continue;
                if (!replay(file))
                    return 1;
                ++files;
            }
        } else if (QFileInfo::exists(arg)) {
            if (!replay(arg))
                return 1;
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    return 0;
}
