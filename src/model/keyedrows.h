#pragma once

#include "rowstore.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>

// Only the ordered keys of every row, whole rows read a page at a time as they are asked for
// and let go again past a limit, so a list of millions costs its keys, not its cells. Rows
// edited and not yet written stay in memory whatever the limit.
//
// Keys are integers, texts (kept in one pool of UTF-8, not one string each), or plain row
// numbers of an ordered statement that has no key column.
class KeyedRows : public RowStore
{
public:
    enum class Keys { Integer, Text, RowNumber };
    // Reads stored rows. With keys: the rows of `keys`, in any order, each carrying its key in
    // StoredRow::key. With row numbers: rows first .. first + count - 1, in order.
    using PageReader = std::function<QList<RowPtr>(const QVariantList &keys, int first, int count)>;

    KeyedRows(Keys kind, PageReader reader, int pageSize = 100, int cacheLimit = 4000);

    Keys kind() const { return m_kind; }

    // Builds the key list anew, as read in the new order. Rows edited here and not written
    // are kept: under their key where it is read again, appended at the end otherwise.
    void beginKeys();
    void addKey(const QVariant &key);
    void setRowNumbers(int count);
    void endKeys();

    // The stored key of a row; invalid for an appended row not written yet.
    QVariant keyAt(int i) const;
    int indexOfKey(const QVariant &key) const;
    int heldCount() const { return m_cache.size(); }

    int count() const override { return m_ids.size(); }
    StoredRow *row(int i) const override;
    StoredRow *heldRow(int i) const override;
    void append(RowPtr row) override;
    void removeAt(int i) override;
    void clear() override;
    void keyChanged(StoredRow *row) override;
    bool forget(int i) override;

private:
    qint64 idOf(const QVariant &key);
    QByteArray textOf(qint64 id) const;
    void loadPage(int i) const;
    void hold(qint64 id, RowPtr row) const;
    void evict() const;

    Keys m_kind;
    PageReader m_read;
    int m_pageSize;
    int m_cacheLimit;
    // Per row: the key itself (integers), its place in the pool (texts), or its row number.
    // Appended rows not yet written have negative ids.
    QVector<qint64> m_ids;
    QByteArray m_text;
    QVector<qint64> m_textStart;
    mutable QHash<qint64, RowPtr> m_cache;
    mutable QList<qint64> m_cacheOrder;
    QList<RowPtr> m_kept;
    qint64 m_nextTemp = -1;
};
