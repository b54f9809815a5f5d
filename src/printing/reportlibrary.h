#pragma once

#include "report.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The program's seven reports over the template files of the Reports folder. A new
// installation gets the shipped templates, and one never redesigned gets the newer shipped
// ones; a template the user redesigned stays his.
class ReportLibrary
{
public:
    struct Entry
    {
        const char *name;
        const char *fileName;
        const char16_t *caption;
    };

    explicit ReportLibrary(const QString &dir);

    static QList<Entry> catalog();
    // The compiled-in template of a file name ("frx_bills.fr3"); empty when none.
    static QByteArray shipped(const QString &fileName);

    // Writes each shipped template whose file is missing or is still an earlier version's
    // shipped template, untouched; returns the files written. A redesigned file stays.
    QStringList installMissing(QString *error = nullptr) const;
    // Loads every report; the problems of those that could not be read.
    QStringList loadAll();

    Report *find(const QString &name) const;
    QString dir() const { return m_dir; }

private:
    QString m_dir;
    QList<std::shared_ptr<Report>> m_reports;
};
