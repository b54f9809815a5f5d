#include "pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace {

// Words that ICU's per-name reading gets wrong (厦门 comes out "sha men", 银行 "yin xing"),
// or that turn ambiguous once a single character is corrected below.
const QHash<QString, QString> &wordOverrides()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("厦门"), QStringLiteral("xm")},
        {QStringLiteral("银行"), QStringLiteral("yh")},
        {QStringLiteral("行业"), QStringLiteral("hy")},
        {QStringLiteral("商行"), QStringLiteral("sh")},
        {QStringLiteral("车行"), QStringLiteral("ch")},
        {QStringLiteral("琴行"), QStringLiteral("qh")},
        {QStringLiteral("乐清"), QStringLiteral("yq")},
        {QStringLiteral("音乐"), QStringLiteral("yy")},
        {QStringLiteral("会计"), QStringLiteral("kj")},
        {QStringLiteral("空调"), QStringLiteral("kt")},
        {QStringLiteral("重工"), QStringLiteral("zg")},
        {QStringLiteral("重型"), QStringLiteral("zx")},
        {QStringLiteral("重量"), QStringLiteral("zl")},
        {QStringLiteral("西藏"), QStringLiteral("xz")},
        {QStringLiteral("单县"), QStringLiteral("sx")},
    };
    return table;
}

// Characters whose surname reading ICU prefers although business names almost never mean it
// (乐 as yue, 单 as shan, 区 as ou, ...).
const QHash<char32_t, char> &charOverrides()
{
    static const QHash<char32_t, char> table = {
        {U'乐', 'l'}, {U'单', 'd'}, {U'区', 'q'}, {U'解', 'j'},
        {U'种', 'z'}, {U'查', 'c'}, {U'藏', 'c'},
    };
    return table;
}

constexpr int kLongestWord = 2;

class Reader
{
public:
    Reader()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_translit.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin/Names; Latin-ASCII"), UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_translit.reset();
    }

    QString latin(const QString &text)
    {
        if (!m_translit)
            return {};
        QMutexLocker lock(&m_mutex); // a Transliterator is not safe for concurrent use
        icu::UnicodeString s(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        m_translit->transliterate(s);
        return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
    }

private:
    std::unique_ptr<icu::Transliterator> m_translit;
    QMutex m_mutex;
};

Reader &reader()
{
    static Reader r; // building the transliterator costs a tenth of a second: do it once
    return r;
}

bool isAsciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The first letter of a syllable, lower case; a null QChar when there is none.
QChar initialOf(const QString &syllable)
{
    for (QChar c : syllable)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return c.toLower();
    return {};
}

bool isHan(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han;
}

// ICU reads a character the same wherever it stands in a run of Chinese characters, except
// at the start, where the Names rules prefer a surname reading (区 ou, 单 shan). So each
// character is read at most twice, once per kind of place, and the initial kept: reading a
// whole name through ICU costs about half a millisecond, a spreadsheet import one per row.
QChar initialAt(char32_t c, bool first)
{
    static QHash<quint64, QChar> cache;
    static QMutex mutex;
    const quint64 key = quint64(c) << 1 | (first ? 1 : 0);
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    const QString alone = QString::fromUcs4(&c, 1);
    QChar initial;
    if (!first) {
        // After another character ("一"), as it stands inside a run.
        const QStringList syllables =
            reader().latin(QStringLiteral("一") + alone).split(u' ', Qt::SkipEmptyParts);
        if (syllables.size() == 2)
            initial = initialOf(syllables[1]);
    }
    if (initial.isNull())
        initial = initialOf(reader().latin(alone));
    QMutexLocker lock(&mutex);
    cache.insert(key, initial);
    return initial;
}

void readRun(const QList<char32_t> &run, QString *out)
{
    for (qsizetype i = 0; i < run.size(); ++i) {
        const auto over = charOverrides().constFind(run[i]);
        const QChar initial =
            over != charOverrides().constEnd() ? QLatin1Char(*over) : initialAt(run[i], i == 0);
        if (!initial.isNull())
            *out += initial;
    }
}

quint64 pairKey(char32_t a, char32_t b)
{
    return quint64(a) << 32 | b;
}

// The word overrides by their two characters, so a name is not cut into words to look them up.
const QHash<quint64, QString> &pairOverrides()
{
    static const QHash<quint64, QString> table = [] {
        QHash<quint64, QString> out;
        for (auto it = wordOverrides().cbegin(); it != wordOverrides().cend(); ++it) {
            const QList<uint> c = it.key().toUcs4();
            if (c.size() == kLongestWord)
                out.insert(pairKey(c[0], c[1]), it.value());
        }
        return out;
    }();
    return table;
}

} // namespace

QString PinyinInitials(const QString &text)
{
    const QList<uint> chars = text.toUcs4();
    QString out;
    out.reserve(chars.size());
    QList<char32_t> run;
    auto flush = [&] {
        readRun(run, &out);
        run.clear();
    };
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (isHan(c)) {
            const auto word = i + 1 < chars.size()
                                  ? pairOverrides().constFind(pairKey(c, chars[i + 1]))
                                  : pairOverrides().constEnd();
            if (word != pairOverrides().constEnd()) {
                flush();
                out += *word;
                ++i;
            } else {
                run << c;
            }
            continue;
        }
        flush();
        if (c > 0x20 && c < 0x7f) {
            out += QChar(char16_t(c));
        } else if (c > 0x7f && !QChar::isSpace(c)) {
            // Full-width letters and digits and accented letters read as their ASCII form.
            const QString ascii = reader().latin(QString::fromUcs4(&c, 1));
            if (ascii.size() == 1 && isAsciiAlnum(ascii.at(0)))
                out += ascii;
        }
    }
    flush();
    return out;
}
