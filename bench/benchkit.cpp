#include "benchkit.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace Bench {

double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

double best(int runs, const std::function<void()> &work)
{
    double out = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        out = std::min(out, msSince(t));
    }
    return out;
}

void line(const char *name, double ours, double baseline)
{
    if (baseline < 0)
        std::printf("%s\t%.2f\t-\t-\n", name, ours);
    else
        std::printf("%s\t%.2f\t%.2f\t%.2f\n", name, ours, baseline,
                    ours / std::max(baseline, 1e-6));
    std::fflush(stdout);
}

void note(const char *name, const QString &text)
{
    std::printf("%s\t%s\n", name, qPrintable(text));
    std::fflush(stdout);
}

long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void resetPeak()
{
    // Writing 5 resets the high-water mark to the current resident size.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace Bench

namespace Bench {

int QuietSeams::message(QWidget *, const QString &, const QString &text, Icon, int)
{
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return Ok;
}

} // namespace Bench
