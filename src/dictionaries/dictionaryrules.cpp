#include "dictionaryrules.h"

#include "dictionarykind.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/recordset.h"

namespace Dictionaries {

Condition containsAll(const Database &db, const QStringList &columns, const QStringList &texts)
{
    Condition c;
    QStringList parts;
    for (qsizetype i = 0; i < columns.size() && i < texts.size(); ++i) {
        if (texts[i].isEmpty())
            continue;
        parts << u'(' + db.likeNoCase(columns[i]) + u')';
        c.params << Database::containsPattern(texts[i]);
    }
    c.where = parts.join(QStringLiteral(" AND "));
    return c;
}

bool search(TFrm_Data &data, const DictionaryKind &kind, const QStringList &texts)
{
    RecordSet *set = kind.set(data);
    const Condition c = containsAll(data.db(), kind.columns(), texts);
    if (c.isEmpty())
        return set->open(kind.openStatement());
    return set->open(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY ID").arg(kind.table, c.where), c.params);
}

bool ensureOpen(TFrm_Data &data, const DictionaryKind &kind)
{
    RecordSet *set = kind.set(data);
    return set->isOpen() || set->open(kind.openStatement());
}

bool saveRow(RecordSet *set, const QStringList &columns, const QStringList &values, bool edit)
{
    if (!set->isOpen())
        return false;
    const bool adding = !edit || set->currentRow() < 0;
    if (adding && set->append() < 0)
        return false;
    // An empty box is stored as an empty text, as typed, not as NULL.
    for (qsizetype i = 0; i < columns.size(); ++i)
        set->setValue(columns[i], values.value(i).isNull() ? QStringLiteral("") : values.value(i));
    if (set->post())
        return true;
    // A row that could not be stored must not stay in the list looking saved; the caller
    // still holds the typed texts. lastError() keeps the reason.
    set->cancel();
    return false;
}

QStringList currentValues(RecordSet *set, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << (set->currentRow() >= 0 ? set->value(c).toString() : QString());
    return out;
}

} // namespace Dictionaries
