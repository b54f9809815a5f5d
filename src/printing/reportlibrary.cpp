/*
 * Keeps the program's report list and its template files on disk in step. The constructor builds
 * one Report per catalog entry with its file inside dir; installMissing writes the compiled-in
 * template wherever a file is missing, or where its SHA-256 matches an entry of kOutdated for that
 * file name; loadAll then loads each report, so running installMissing first lets a new
 * installation's reports load. find returns a report by name, ignoring case; the pointer stays
 * owned by the library's shared_ptr list.
 */
#include "reportlibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// SHA-256 of templates shipped by earlier versions, by file. A file in Reports that still
// matches one of them was never redesigned, so the current shipped template replaces it.
struct Outdated
{
    const char *fileName;
    const char *sha256;
};

// The first bill, statement and quotation were one layout titled 销售单.
constexpr Outdated kOutdated[] = {
    {"frx_bills.fr3", "8b8471fbb6dd6ab4d3c293d791cb392a37c0cfa679ef1039d6a9ab433d0c27e3"},
    {"frx_bills1.fr3", "8b8471fbb6dd6ab4d3c293d791cb392a37c0cfa679ef1039d6a9ab433d0c27e3"},
    {"frx_bj.fr3", "8b8471fbb6dd6ab4d3c293d791cb392a37c0cfa679ef1039d6a9ab433d0c27e3"},
};

// Hashes the whole file; a hash counts only against its own file name. A file that cannot be
// opened is treated as redesigned, so installMissing leaves it alone.
bool isOutdatedShipped(const QString &path, const QString &fileName)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray hash =
        QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    for (const Outdated &o : kOutdated)
        if (fileName == QLatin1String(o.fileName) && hash == o.sha256)
            return true;
    return false;
}

} // namespace

ReportLibrary::ReportLibrary(const QString &dir) : m_dir(dir)
{
    // Reports are only created here, with their paths; reading their files is left to loadAll.
    for (const Entry &e : catalog())
        m_reports << std::make_shared<Report>(QLatin1String(e.name),
                                              QDir(dir).filePath(QLatin1String(e.fileName)),
                                              QString::fromUtf16(e.caption));
}

QList<ReportLibrary::Entry> ReportLibrary::catalog()
{
    return {
        {"frx_cust", "frx_CUST.fr3", u"客户基础资料"},
        {"frx_Envelop", "frx_Envelop.fr3", u"信封"},
        {"frx_EnveLabel", "frx_EnveLabel.fr3", u"货物标签"},
        {"frx_Bills", "frx_bills.fr3", u"请款单"},
        {"frx_dz", "frx_bills1.fr3", u"对账单"},
        {"frx_bj", "frx_bj.fr3", u"报价单"},
        {"frx_goods", "frx_goods.fr3", u"货品"},
    };
}

QByteArray ReportLibrary::shipped(const QString &fileName)
{
    // Reads the template from Qt's resources; when there is none the result is empty, which
    // installMissing counts as a failure to write.
    QFile f(QStringLiteral(":/reports/") + fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList ReportLibrary::installMissing(QString *error) const
{
    QStringList written;
    // mkpath also succeeds when the folder already exists; when it fails, nothing is written at
    // all.
    if (!QDir().mkpath(m_dir)) {
        if (error)
            *error = QStringLiteral("无法建立文件夹 ") + m_dir;
        return written;
    }
    for (const Entry &e : catalog()) {
        const QString path = QDir(m_dir).filePath(QLatin1String(e.fileName));
        if (QFile::exists(path) && !isOutdatedShipped(path, QLatin1String(e.fileName)))
            continue;
        QSaveFile f(path);
        const QByteArray xml = shipped(QLatin1String(e.fileName));
        // One failed file does not stop the others, and *error keeps only the last failure.
        // Because of QSaveFile, the existing file changes only when commit succeeds.
        if (xml.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(xml) < 0 || !f.commit()) {
            if (error)
                *error = QStringLiteral("无法写入 ") + path;
            continue;
        }
        written << path;
    }
    return written;
}

QStringList ReportLibrary::loadAll()
{
    QStringList problems;
    for (const auto &r : std::as_const(m_reports)) {
        QString error;
        // Each problem reads as the report's file, a full-width colon and the reason.
        if (!r->load(&error))
            problems << r->file() + QStringLiteral("：") + error;
    }
    return problems;
}

Report *ReportLibrary::find(const QString &name) const
{
    // The first report whose name matches, ignoring case.
    for (const auto &r : m_reports)
        if (r->name().compare(name, Qt::CaseInsensitive) == 0)
            return r.get();
    return nullptr;
}
