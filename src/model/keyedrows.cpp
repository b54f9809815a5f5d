/*
 * Keeps one id per row in m_ids and whole rows in a cache keyed by that id. For integer keys the
 * id is the key itself, for text keys an index into one shared UTF-8 pool, for row numbers the
 * position; appended rows get negative temporary ids counting down from -1. row() fills the cache
 * a page at a time through the reader, and evict() trims it back towards the limit. A reload runs
 * beginKeys, then addKey for each key or setRowNumbers, then endKeys, which puts rows with
 * unwritten edits back.
 */
#include "keyedrows.h"

#include <QHash>

// A page holds at least one row, and the cache limit is never below the page size.
KeyedRows::KeyedRows(Keys kind, PageReader reader, int pageSize, int cacheLimit)
    : m_kind(kind), m_read(std::move(reader)), m_pageSize(std::max(1, pageSize)),
      m_cacheLimit(std::max(pageSize, cacheLimit))
{
}

// Each text key is appended to the pool and its id is the index of its start offset: keys 'ab'
// then 'c' give pool 'abc', starts [0, 2], ids 0 and 1.
qint64 KeyedRows::idOf(const QVariant &key)
{
    if (m_kind != Keys::Text)
        return key.toLongLong();
    m_textStart << m_text.size();
    m_text += key.toString().toUtf8();
    return m_textStart.size() - 1;
}

QByteArray KeyedRows::textOf(qint64 id) const
{
    if (id < 0 || id >= m_textStart.size())
        return {};
    const qint64 from = m_textStart[id];
    // The last entry runs to the end of the pool; any other ends where the next one starts.
    const qint64 to = id + 1 < m_textStart.size() ? m_textStart[id + 1] : m_text.size();
    return m_text.mid(from, to - from);
}

// Rows with unwritten edits are taken out of the cache before it is cleared, since the clear would
// otherwise lose them.
void KeyedRows::beginKeys()
{
    m_kept.clear();
    for (const RowPtr &r : std::as_const(m_cache))
        if (r->isPending())
            m_kept << r;
    m_ids.clear();
    m_text.clear();
    m_textStart.clear();
    m_cache.clear();
    m_cacheOrder.clear();
}

void KeyedRows::addKey(const QVariant &key)
{
    m_ids << idOf(key);
}

void KeyedRows::setRowNumbers(int count)
{
    m_ids.resize(count);
    for (int i = 0; i < count; ++i)
        m_ids[i] = i;
}

void KeyedRows::endKeys()
{
    for (RowPtr &r : m_kept) {
        // An inserted row has no stored key, so it goes to the end under a new temporary id; an
        // edited stored row rejoins its key when the new read still has it, and is appended
        // otherwise.
        const int at = r->status == StoredRow::Status::Inserted ? -1 : indexOfKey(r->key);
        if (at >= 0) {
            hold(m_ids[at], r);
        } else {
            const qint64 temp = m_nextTemp--;
            m_ids << temp;
            hold(temp, r);
        }
    }
    m_kept.clear();
}

QVariant KeyedRows::keyAt(int i) const
{
    // Negative ids are temporary, so an appended row reports an invalid key.
    if (i < 0 || i >= m_ids.size() || m_ids[i] < 0)
        return {};
    const qint64 id = m_ids[i];
    if (m_kind == Keys::Text)
        return QString::fromUtf8(textOf(id));
    return id;
}

int KeyedRows::indexOfKey(const QVariant &key) const
{
    // Integer keys are found as the first equal id; text keys by a linear scan comparing pool
    // bytes.
    if (!key.isValid() || key.isNull())
        return -1;
    if (m_kind != Keys::Text)
        return m_ids.indexOf(key.toLongLong());
    const QByteArray text = key.toString().toUtf8();
    for (int i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] >= 0 && textOf(m_ids[i]) == text)
            return i;
    return -1;
}

StoredRow *KeyedRows::heldRow(int i) const
{
    if (i < 0 || i >= m_ids.size())
        return nullptr;
    return m_cache.value(m_ids[i]).get();
}

StoredRow *KeyedRows::row(int i) const
{
    if (i < 0 || i >= m_ids.size())
        return nullptr;
    if (StoredRow *r = heldRow(i))
        return r;
    loadPage(i);
    return heldRow(i); // null when another workstation deleted it meanwhile
}

void KeyedRows::hold(qint64 id, RowPtr row) const
{
    m_cache.insert(id, std::move(row));
    m_cacheOrder << id;
}

void KeyedRows::loadPage(int i) const
{
    // The whole page around i is loaded: with page size 100, i = 250 loads rows 200 to 299, cut
    // short at the end of the list.
    const int first = (i / m_pageSize) * m_pageSize;
    const int last = std::min<int>(first + m_pageSize, m_ids.size());
    // Row numbers come back in order, so the j-th returned row belongs to position first + j; rows
    // already held are not replaced, so pending edits survive.
    if (m_kind == Keys::RowNumber) {
        const QList<RowPtr> rows = m_read({}, first, last - first);
        for (int j = 0; j < rows.size() && first + j < last; ++j)
            if (!m_cache.contains(m_ids[first + j]))
                hold(m_ids[first + j], rows[j]);
        evict();
        return;
    }
    QVariantList keys;
    QHash<QByteArray, qint64> textIds;
    for (int j = first; j < last; ++j) {
        const qint64 id = m_ids[j];
        // Temporary ids have no stored row to read, and held rows keep their in-memory state.
        if (id < 0 || m_cache.contains(id))
            continue;
        keys << keyAt(j);
        // Rows come back in any order, so textIds maps each returned key text back to its pool id.
        if (m_kind == Keys::Text)
            textIds.insert(textOf(id), id);
    }
    // Nothing was asked for, so nothing is added and no eviction is needed.
    if (keys.isEmpty())
        return;
    for (const RowPtr &r : m_read(keys, first, last - first)) {
        const qint64 id = m_kind == Keys::Text ? textIds.value(r->key.toString().toUtf8(), -1)
                                               : r->key.toLongLong();
        // A returned row whose key was not asked for, or is already held, is not kept.
        if (id >= 0 && !m_cache.contains(id))
            hold(id, r);
    }
    evict();
}

void KeyedRows::evict() const
{
    // Oldest first; a pending row goes to the back of the queue instead.
    int looked = 0;
    // Looks are capped at four times the limit so a cache full of pending rows, which keep going
    // to the back, still ends the loop; the cache may then stay above the limit.
    while (m_cache.size() > m_cacheLimit && !m_cacheOrder.isEmpty() &&
           looked++ < 4 * m_cacheLimit) {
        const qint64 id = m_cacheOrder.takeFirst();
        auto it = m_cache.find(id);
        if (it == m_cache.end())
            continue;
        if ((*it)->isPending())
            m_cacheOrder << id;
        else
            m_cache.erase(it);
    }
}

void KeyedRows::append(RowPtr row)
{
    // Each appended row takes the next unused negative id: -1, then -2, and so on.
    const qint64 temp = m_nextTemp--;
    m_ids << temp;
    hold(temp, std::move(row));
}

void KeyedRows::removeAt(int i)
{
    if (i < 0 || i >= m_ids.size())
        return;
    // The id may stay in m_cacheOrder; evict() skips ids no longer in the cache.
    m_cache.remove(m_ids[i]);
    m_ids.removeAt(i);
}

void KeyedRows::clear()
{
    m_ids.clear();
    m_text.clear();
    m_textStart.clear();
    m_cache.clear();
    m_cacheOrder.clear();
    m_kept.clear();
}

void KeyedRows::keyChanged(StoredRow *row)
{
    // Row-number ids never follow a key, and a row still without a key keeps its temporary id.
    if (m_kind == Keys::RowNumber || !row || row->key.isNull())
        return;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->get() != row)
            continue;
        const qint64 old = it.key();
        // Nothing to do when the row's id already matches its key.
        if (old >= 0 && m_kind == Keys::Integer && old == row->key.toLongLong())
            return;
        if (old >= 0 && m_kind == Keys::Text && textOf(old) == row->key.toString().toUtf8())
            return;
        // Otherwise, as when an appended row is written and gets its key, the row moves under the
        // new id in the cache and in m_ids.
        const qint64 id = idOf(row->key);
        RowPtr keep = *it;
        m_cache.erase(it);
        hold(id, keep);
        // Appended rows sit at the end: look there first.
        for (qsizetype i = m_ids.size() - 1; i >= 0; --i) {
            if (m_ids[i] == old) {
                m_ids[i] = id;
                break;
            }
        }
        return;
    }
}

// Drops only the held row and keeps its place, so the next row() reads it again from storage; this
// is how a cancelled edit gets back the stored values.
bool KeyedRows::forget(int i)
{
    if (i < 0 || i >= m_ids.size())
        return false;
    m_cache.remove(m_ids[i]);
    return true;
}
