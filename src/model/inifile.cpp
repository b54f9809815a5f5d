/*
 * Reads an INI file into a list of lines, each tagged with the lower-case section it sits under,
 * and writes that list back. Lookups scan the list for a key line in the section, comparing keys
 * without case. setValue changes a found line in place, or inserts a new one after the section's
 * last key or header, adding the section at the end when missing, and then saves the whole file.
 * Lines that are not key=value keep their text as read.
 */
#include "inifile.h"

#include <QFile>
#include <QSaveFile>

IniFile::IniFile(const QString &path)
{
    load(path);
}

bool IniFile::load(const QString &path)
{
    m_path = path;
    m_lines.clear();
    QFile f(path);
    // Recorded before the open, so a file that exists but cannot be read still counts as existing
    // while load returns false.
    m_existed = f.exists();
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString section;
    for (QString raw : QString::fromUtf8(bytes).split(u'\n')) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QString t = raw.trimmed();
        // A trimmed line in brackets starts a section; every later line takes its lower-cased name
        // until the next header.
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            line.isSection = true;
        } else if (!t.startsWith(u';') && !t.startsWith(u'#') && t.contains(u'=')) {
            // Only the first '=' splits, so 'a=b=c' reads key 'a' and value 'b=c'; comment lines
            // starting with ';' or '#' stay text only.
            const int eq = t.indexOf(u'=');
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
            // A line such as '=x' has no key and is kept as a text line.
            line.isKey = !line.key.isEmpty();
        }
        line.section = section;
        m_lines << line;
    }
    // Trailing blank lines are dropped, since the final line break yields an empty line that each
    // save would otherwise add again.
    while (!m_lines.isEmpty() && m_lines.last().text.trimmed().isEmpty())
        m_lines.removeLast();
    return true;
}

int IniFile::find(const QString &section, const QString &key) const
{
    const QString s = section.toLower();
    // The first match wins, so of duplicate keys in one section only the first is read or set.
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (l.isKey && l.section == s && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The last key or header line of the section, so a new key goes after it and not after trailing
// comments or blanks; -1 when the section has neither.
int IniFile::sectionEnd(const QString &section) const
{
    const QString s = section.toLower();
    int end = -1;
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].section == s && (m_lines[i].isKey || m_lines[i].isSection))
            end = i;
    return end;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const int i = find(section, key);
    return i < 0 ? def : m_lines[i].value;
}

int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing value or one that is not an integer, such as '12a', gives def.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const int i = find(section, key);
    // An existing key changes in place and keeps its position in the file.
    if (i >= 0) {
        m_lines[i].value = value;
        return save();
    }
    Line line;
    line.section = section.toLower();
    line.key = key;
    line.value = value;
    line.isKey = true;
    const int end = sectionEnd(section);
    if (end < 0) {
        Line head;
        head.text = u'[' + section + u']';
        head.section = line.section;
        head.isSection = true;
        // A blank line separates the new section from what is already there, unless the file had
        // no lines.
        if (!m_lines.isEmpty())
            m_lines << Line{};
        m_lines << head << line;
    } else {
        m_lines.insert(end + 1, line);
    }
    return save();
}

bool IniFile::save() const
{
    QString out;
    // Key lines are rebuilt from key and value, so spacing around '=' is not kept; other lines go
    // out as read, and every line ends in CRLF.
    for (const Line &l : m_lines)
        out += (l.isKey ? l.key + u'=' + l.value : l.text) + QStringLiteral("\r\n");
    // Written whole or not at all: a failed write leaves the old file.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out.toUtf8());
    return f.commit();
}
