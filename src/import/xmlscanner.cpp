/*
 * A small pull parser over UTF-8 XML. It holds either the whole part or a buffer refilled from a
 * callback, and walks it with m_at and m_end. next() skips processing instructions, comments and
 * declarations, and returns start tags, end tags, character runs and CDATA sections. Names,
 * attribute values and text are views into the held bytes, and entities are decoded only when
 * text() or attribute() is called. The first error sticks: fail() jumps to the end, and every
 * later next() returns Invalid.
 */
#include "xmlscanner.h"

#include <cstring>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool endsName(char c)
{
    return isSpace(c) || c == '>' || c == '/' || c == '=';
}

// The prefix is dropped: "x:row" gives "row", and a name without a colon comes back whole.
QByteArrayView localName(QByteArrayView qualified)
{
    const qsizetype colon = qualified.indexOf(':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// Parts saved as UTF-16 are turned into UTF-8; a UTF-8 byte order mark is dropped.
QByteArray asUtf8(const QByteArray &xml)
{
    if (xml.startsWith("\xEF\xBB\xBF"))
        return xml.mid(3);
    // Each pair of bytes after the byte order mark is one UTF-16 unit, so 8 bytes give 3
    // characters and an odd trailing byte is ignored. Surrogate pairs are copied unit by unit, and
    // toUtf8 joins them.
    const bool little = xml.startsWith("\xFF\xFE");
    if (!little && !xml.startsWith("\xFE\xFF"))
        return xml;
    QString text(xml.size() / 2 - 1, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto a = uchar(xml[2 + 2 * i]), b = uchar(xml[3 + 2 * i]);
        text[i] = QChar(little ? char16_t(a | b << 8) : char16_t(b | a << 8));
    }
    return text.toUtf8();
}

// Accepts the five predefined entities and numeric references, decimal ("#65") or hex ("#x41"),
// both giving 'A'. Zero, values past 0x10FFFF and surrogate code points are rejected, and so are
// names it does not know.
bool appendReference(QByteArrayView ref, QString *out)
{
    if (ref == "lt")
        *out += u'<';
    else if (ref == "gt")
        *out += u'>';
    else if (ref == "amp")
        *out += u'&';
    else if (ref == "quot")
        *out += u'"';
    else if (ref == "apos")
        *out += u'\'';
    else if (ref.startsWith('#') && ref.size() > 1) {
        bool ok = false;
        const uint code = ref.startsWith("#x") ? ref.sliced(2).toByteArray().toUInt(&ok, 16)
                                               : ref.sliced(1).toByteArray().toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        const char32_t c = code;
        *out += QString::fromUcs4(&c, 1);
    } else {
        return false;
    }
    return true;
}

} // namespace

XmlScanner::XmlScanner(const QByteArray &xml) : m_xml(asUtf8(xml))
{
    m_at = m_xml.constData();
    m_end = m_at + m_xml.size();
}

XmlScanner::XmlScanner(std::function<QByteArray()> more) : m_more(std::move(more))
{
    // Only the first piece is checked for a UTF-16 byte order mark. Once a part has been read
    // whole, clearing m_more turns refill() into a no-op.
    QByteArray first = m_more();
    // A UTF-16 part is converted whole: no spreadsheet program writes one.
    if (first.startsWith("\xFF\xFE") || first.startsWith("\xFE\xFF")) {
        for (QByteArray piece; !(piece = m_more()).isEmpty();)
            first += piece;
        m_more = nullptr;
    }
    m_xml = asUtf8(first);
    m_at = m_xml.constData();
    m_end = m_at + m_xml.size();
}

namespace {

// Whether `held` has an end tag of `element`, with or without a namespace prefix.
bool holdsEndTag(QByteArrayView held, QByteArrayView element)
{
    // Walks back from each match to the preceding '<', '>' or space. "</row>" and "</x:row>"
    // count, but "</xrow>" or a match not directly followed by '>' do not.
    for (qsizetype from = 0;;) {
        const qsizetype at = held.indexOf(element, from);
        if (at < 0 || at + element.size() >= held.size())
            return false;
        from = at + 1;
        if (held[at + element.size()] != '>' || at < 2)
            continue;
        qsizetype start = at - 1;
        while (start > 0 && held[start] != '<' && held[start] != '>' && !isSpace(held[start]))
            --start;
        const QByteArrayView before = held.sliced(start, at - start);
        if (before == "</" || (before.startsWith("</") && before.endsWith(':')))
            return true;
    }
}

} // namespace

void XmlScanner::refill(qsizetype ahead, QByteArrayView element)
{
    // Nothing is read once the source is exhausted, while a self-closing tag still owes its end,
    // or after an error.
    if (!m_more || m_pendingEnd || !m_error.isEmpty())
        return;
    QByteArrayView held(m_at, m_end - m_at);
    // The buffer already holds at least `ahead` unread bytes and a complete end tag of `element`,
    // so the next such element can be scanned without running out.
    if (held.size() >= ahead && holdsEndTag(held, element))
        return;
    // The open names point into the buffer about to be replaced, so they are copied out first.
    QByteArray names;
    for (const QByteArrayView &n : std::as_const(m_open))
        names += n;
    QByteArray next(held.data(), held.size());
    for (;;) {
        const QByteArray piece = m_more();
        if (piece.isEmpty()) {
            m_more = nullptr;
            break;
        }
        next += piece;
        if (next.size() >= ahead && holdsEndTag(next, element))
            break;
    }
    qsizetype at = 0;
    // Each view is re-pointed, in stack order, to its copy in `names`.
    for (QByteArrayView &n : m_open) {
        const qsizetype size = n.size();
        n = QByteArrayView(names.constData() + at, size);
        at += size;
    }
    m_openNames = std::move(names); // the views keep pointing at the same bytes
    m_xml = std::move(next);
    m_at = m_xml.constData();
    m_end = m_at + m_xml.size();
}

XmlScanner::Token XmlScanner::fail(const char *why)
{
    // Only the first error message is kept.
    if (m_error.isEmpty())
        m_error = QString::fromLatin1(why);
    m_at = m_end;
    return Invalid;
}

// Moves past the next `end`; false when the part ends first.
bool XmlScanner::skipPast(QByteArrayView end)
{
    const QByteArrayView rest(m_at, m_end - m_at);
    const qsizetype at = rest.indexOf(end);
    if (at < 0)
        return false;
    m_at += at + end.size();
    return true;
}

XmlScanner::Token XmlScanner::next()
{
    if (!m_error.isEmpty())
        return Invalid;
    // A self-closing tag "<a/>" reported StartElement on the previous call; this call reports its
    // EndElement and pops it from the stack.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.removeLast();
        return EndElement;
    }
    m_attributes.clear();
    m_cdata = false;
    while (m_at < m_end) {
        if (*m_at != '<')
            return characters();
        const QByteArrayView rest(m_at, m_end - m_at);
        if (rest.startsWith("<?")) {
            if (!skipPast("?>"))
                return fail("processing instruction not closed");
        } else if (rest.startsWith("<!--")) {
            if (!skipPast("-->"))
                return fail("comment not closed");
        } else if (rest.startsWith("<![CDATA[")) {
            const char *from = m_at + 9;
            m_at = from;
            if (!skipPast("]]>"))
                return fail("CDATA section not closed");
            // The text stops before "]]>", which is why it ends three bytes short of m_at.
            m_text = QByteArrayView(from, m_at - 3 - from);
            m_cdata = true;
            return Characters;
        } else if (rest.startsWith("<!")) {
            // A document type declaration: its internal subset ends with "]>". The bracket is
            // looked for before the first '>' only, so each declaration costs its own length.
            const qsizetype close = rest.indexOf('>');
            if (close < 0)
                return fail("declaration not closed");
            // Only the part before the first '>' is searched for '[', so a declaration without an
            // internal subset ends at that '>'.
            const bool subset = rest.first(close).contains('[');
            if (!skipPast(subset ? "]>" : ">"))
                return fail("declaration not closed");
        } else if (rest.startsWith("</")) {
            return endTag();
        } else {
            return startTag();
        }
    }
    // Running out of bytes inside an open element is an error, not the end of the document.
    if (!m_open.isEmpty())
        return fail("premature end of document");
    return EndDocument;
}

QByteArrayView XmlScanner::readName()
{
    const char *from = m_at;
    while (m_at < m_end && !endsName(*m_at))
        ++m_at;
    return QByteArrayView(from, m_at - from);
}

XmlScanner::Token XmlScanner::startTag()
{
    // m_at is on '<'; the element's name follows directly.
    ++m_at;
    const QByteArrayView qualified = readName();
    if (qualified.isEmpty())
        return fail("element without a name");
    for (;;) {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
        if (m_at >= m_end)
            return fail("start tag not closed");
        if (*m_at == '>') {
            ++m_at;
            break;
        }
        if (*m_at == '/') {
            if (m_at + 1 >= m_end || m_at[1] != '>')
                return fail("start tag not closed");
            m_at += 2;
            m_pendingEnd = true;
            break;
        }
        const QByteArrayView attr = readName();
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
        if (attr.isEmpty() || m_at >= m_end || *m_at != '=')
            return fail("attribute without a value");
        ++m_at;
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
        if (m_at >= m_end || (*m_at != '"' && *m_at != '\''))
            return fail("attribute value not quoted");
        const char quote = *m_at++;
        const char *from = m_at;
        // The value runs to the next matching quote, so a '>' or the other quote character inside
        // it does not end the tag. It is kept raw, with entities still encoded.
        const void *close = std::memchr(m_at, quote, size_t(m_end - m_at));
        if (!close)
            return fail("attribute value not closed");
        m_at = static_cast<const char *>(close) + 1;
        m_attributes.append({attr, QByteArrayView(from, m_at - 1 - from)});
    }
    // The qualified name is pushed so that endTag() can match it, prefix included.
    m_open.append(qualified);
    m_name = localName(qualified);
    return StartElement;
}

XmlScanner::Token XmlScanner::endTag()
{
    m_at += 2;
    const QByteArrayView qualified = readName();
    while (m_at < m_end && isSpace(*m_at))
        ++m_at;
    if (m_at >= m_end || *m_at != '>')
        return fail("end tag not closed");
    ++m_at;
    // The end tag must repeat the last open name exactly: "</row>" does not close "<x:row>".
    if (m_open.isEmpty() || m_open.last() != qualified)
        return fail("opening and ending tag mismatch");
    m_open.removeLast();
    m_name = localName(qualified);
    return EndElement;
}

// A run of text ends at the next '<' or at the end of the buffer.
XmlScanner::Token XmlScanner::characters()
{
    const char *from = m_at;
    const void *open = std::memchr(m_at, '<', size_t(m_end - m_at));
    m_at = open ? static_cast<const char *>(open) : m_end;
    m_text = QByteArrayView(from, m_at - from);
    return Characters;
}

QString XmlScanner::decode(QByteArrayView raw, bool *ok)
{
    *ok = true;
    // Without '&' or '\r' there is nothing to replace, so the bytes are decoded in one step.
    if (!raw.contains('&') && !raw.contains('\r'))
        return QString::fromUtf8(raw);
    QString out;
    out.reserve(raw.size());
    qsizetype from = 0;
    while (from < raw.size()) {
        const qsizetype amp = raw.indexOf('&', from);
        const qsizetype upTo = amp < 0 ? raw.size() : amp;
        QString plain = QString::fromUtf8(raw.sliced(from, upTo - from));
        // Line ends arrive as "\n" whatever the file used.
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        out += plain;
        if (amp < 0)
            break;
        // Example: "a&amp;b" gives "a", then the reference "amp" appends '&', and "b" follows. A
        // reference with no ';' or with an unknown name stops decoding, returning the text so far
        // with *ok false.
        const qsizetype semi = raw.indexOf(';', amp);
        if (semi < 0 || !appendReference(raw.sliced(amp + 1, semi - amp - 1), &out)) {
            *ok = false;
            return out;
        }
        from = semi + 1;
    }
    return out;
}

QString XmlScanner::text()
{
    // CDATA is taken verbatim, with no entity or line-end handling.
    if (m_cdata)
        return QString::fromUtf8(m_text);
    bool ok = false;
    QString out = decode(m_text, &ok);
    if (!ok)
        fail("undefined entity");
    return out;
}

QByteArrayView XmlScanner::rawAttribute(QByteArrayView name) const
{
    // The name is compared as written in the tag, prefix included; an empty view comes back when
    // it is absent.
    for (const Attribute &a : m_attributes)
        if (a.name == name)
            return a.value;
    return {};
}

QString XmlScanner::attribute(QByteArrayView name)
{
    bool ok = false;
    QString out = decode(rawAttribute(name), &ok);
    if (!ok)
        fail("undefined entity");
    return out;
}

// Collects the character runs up to this element's own end tag, which must be the last start tag
// returned. It also stops at the end of the document or on an error.
QString XmlScanner::elementText()
{
    QString out;
    for (;;) {
        switch (next()) {
        case Characters:
            out += text();
            break;
        case StartElement:
            skipElement(); // a text element holds no elements: whatever is there is no text
            break;
        case EndElement:
            return out;
        default:
            return out;
        }
    }
}

void XmlScanner::skipElement()
{
    // Starts inside an element whose start tag was just read, and counts nested tags until that
    // element's end tag has been consumed.
    for (int depth = 1; depth > 0;) {
        const Token t = next();
        if (t == StartElement)
            ++depth;
        else if (t == EndElement)
            --depth;
        else if (t == EndDocument || t == Invalid)
            return;
    }
}
