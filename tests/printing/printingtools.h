#pragma once

#include "printing/reportdocument.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QtTest>

// The outside programs the printing tests check their output with (poppler's pdftotext and
// pdffonts, zbarimg). The test command installs them; without one a test skips, but not in CI.
#define K7_NEED_PROGRAM(program)                                                                   \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(QStringLiteral(program)).isEmpty()) {                   \
            if (!qEnvironmentVariable("CI").isEmpty())                                             \
                QFAIL(program " is not installed; the k7 script installs it");                     \
            QSKIP(program " is not installed; ./k7 test installs it");                             \
        }                                                                                          \
    } while (false)

namespace PrintingTools {

inline QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text layer of one page (from 1), as pdftotext reads it.
inline QString pdfText(const QString &pdf, int page = 0, bool layout = true)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    return run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

// The characters of a text, spaces and line breaks left out, sorted: two texts that show the
// same characters have the same letters, whatever the order a PDF reader puts them in.
inline QString letters(const QString &text)
{
    QList<uint> codes;
    for (uint c : text.toUcs4())
        if (!QChar::isSpace(c) && c != 0x0c)
            codes << c;
    std::sort(codes.begin(), codes.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

// Every text drawn on a page (a document's page from 0).
inline QString drawnLetters(const ReportDocument &doc, int page)
{
    return letters(doc.texts(page).join(QString()));
}

// pdffonts' table: each font's name and whether it is embedded.
inline QList<QPair<QString, bool>> pdfFonts(const QString &pdf)
{
    QList<QPair<QString, bool>> out;
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n');
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() >= 7)
            out.append({f[0], f[f.size() - 5] == QLatin1String("yes")});
    }
    return out;
}

} // namespace PrintingTools
