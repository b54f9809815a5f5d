#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Config.ini: sections and keys matched without regard to case, UTF-8 text, and every line it
// does not know (other keys, comments) kept as it was when the file is written back.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path);

    bool load(const QString &path);
    bool save() const;
    QString path() const { return m_path; }
    bool existed() const { return m_existed; }

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &def = {}) const;
    int intValue(const QString &section, const QString &key, int def) const;
    // Sets and writes the file at once, as every other workstation setting is saved.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool setValue(const QString &section, const QString &key, int value)
    {
        return setValue(section, key, QString::number(value));
    }

private:
    struct Line
    {
        QString text;    // the line as read, for lines that are not key=value
        QString section; // lower-case section it belongs to
        QString key;     // for key lines: the key as written
        QString value;
        bool isKey = false;
        bool isSection = false;
    };
    int find(const QString &section, const QString &key) const;
    int sectionEnd(const QString &section) const;

    QString m_path;
    QList<Line> m_lines;
    bool m_existed = false;
};
