/*
 * Looks the context and source text up in a fixed table by exact byte comparison. A hit returns
 * the replacement; a miss returns an empty string, so Qt goes on to the next translator. Plural
 * count and disambiguation are ignored.
 */
#include "termtranslator.h"

QString TermTranslator::translate(const char *context, const char *sourceText,
                                  const char *disambiguation, int n) const
{
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    struct Term
    {
        const char *context;
        const char *source;
        const char *text;
    };
    static const Term terms[] = {{"QFileSystemModel", "Size", "大小"},
                                 {"QDirModel", "Size", "大小"},
                                 {"QFileDialog", "Size", "大小"},
                                 {"QAbstractFileIconProvider", "Folder", "文件夹"},
                                 {"QFileDialog", "Folder", "文件夹"}};
    for (const Term &t : terms)
        if (qstrcmp(t.context, context) == 0 && qstrcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.text);
    return {};
}
