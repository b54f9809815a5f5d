#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <functional>

// A forward reader of the tags and texts of one XML part, for the big parts of a workbook (the
// sheet and its shared strings): QXmlStreamReader builds every name and text a character at a
// time, which costs more per row than the import's insert. It reads UTF-8 (UTF-16 parts are
// converted first) with the predefined and numeric character references, CDATA, comments and
// processing instructions, and refuses a part whose tags do not nest or which is cut short.
class XmlScanner
{
public:
    enum Token { StartElement, EndElement, Characters, EndDocument, Invalid };

    explicit XmlScanner(const QByteArray &xml);
    // A part read piece by piece: `more` gives its next bytes, empty at its end. Only what
    // refill keeps is held, so the caller calls refill between its records.
    explicit XmlScanner(std::function<QByteArray()> more);

    // Right after an end tag: reads on until at least `ahead` bytes and the next end tag of
    // `element` (its local name) are held, dropping what was scanned. Names, texts and
    // attributes of earlier tokens are gone after it. Nothing for a scanner of a whole part.
    void refill(qsizetype ahead, QByteArrayView element);

    Token next();
    // The element's name without its namespace prefix (start and end tags).
    QByteArrayView name() const { return m_name; }
    // The value of the start tag's attribute with this qualified name, references resolved;
    // empty when the tag has no such attribute.
    QString attribute(QByteArrayView name);
    // The same as bytes, references left as they are: for names and numbers.
    QByteArrayView rawAttribute(QByteArrayView name) const;
    // The text of a Characters token.
    QString text();
    // The text up to the end tag of the element just started, as readElementText gives it.
    QString elementText();
    // The element just started, skipped with all it holds.
    void skipElement();
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView value;
    };

    Token fail(const char *why);
    bool skipPast(QByteArrayView end);
    Token startTag();
    Token endTag();
    Token characters();
    QByteArrayView readName();
    static QString decode(QByteArrayView raw, bool *ok);

    QByteArray m_xml;
    const char *m_at;
    const char *m_end;
    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_cdata = false;
    bool m_pendingEnd = false; // <x/>: the end follows the start
    QVarLengthArray<Attribute, 8> m_attributes;
    QList<QByteArrayView> m_open;
    QByteArray m_openNames; // the names of the open elements once their bytes are dropped
    std::function<QByteArray()> m_more;
    QString m_error;
};
