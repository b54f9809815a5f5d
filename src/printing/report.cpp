/*
 * Loads and saves the report's template through TemplateXml, using the file given at construction.
 */
#include "report.h"

#include "templatexml.h"

Report::Report(const QString &name, const QString &file, const QString &caption)
    : m_name(name), m_file(file), m_caption(caption)
{
}

bool Report::load(QString *error)
{
    return TemplateXml::load(m_file, &m_tpl, error);
}

bool Report::save(QString *error) const
{
    return TemplateXml::save(m_file, m_tpl, error);
}
