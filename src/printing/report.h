#pragma once

#include "reporttemplate.h"

#include <QString>

// One report of the program: its name, the template file it loads from and saves to, and the
// template as loaded.
class Report
{
public:
    Report(const QString &name, const QString &file, const QString &caption);

    QString name() const { return m_name; }
    QString file() const { return m_file; }
    QString caption() const { return m_caption; }
    ReportTemplate &tpl() { return m_tpl; }
    const ReportTemplate &tpl() const { return m_tpl; }

    // A missing or unreadable file leaves the report empty; false with the reason.
    bool load(QString *error = nullptr);
    bool save(QString *error = nullptr) const;

private:
    QString m_name;
    QString m_file;
    QString m_caption;
    ReportTemplate m_tpl;
};
