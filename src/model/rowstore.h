#pragma once

#include <QVariant>
#include <QVector>

#include <memory>

// One row of a record set: its values, which of them were typed, and the key it is stored
// under (kept apart so an update still finds the row when the key itself was edited).
struct StoredRow
{
    enum class Status { Unchanged, Modified, Inserted };

    QVector<QVariant> values;
    QVector<bool> dirty;
    QVariant key;
    Status status = Status::Unchanged;
    // The values as stored, kept from the first edit of a stored row until it is written
    // again: what the history records as the values before.
    QVector<QVariant> stored;

    bool isDirty() const { return dirty.contains(true); }
    // Edited here and not written yet: such a row is never dropped from memory.
    bool isPending() const { return status != Status::Unchanged || isDirty(); }
};

using RowPtr = std::shared_ptr<StoredRow>;

// Where a record set keeps its rows. Row numbers are positions in the set's order.
class RowStore
{
public:
    virtual ~RowStore() = default;

    virtual int count() const = 0;
    // The row, read if it must be; null past the end, or when the stored row is gone.
    virtual StoredRow *row(int i) const = 0;
    // The row only if it is in memory now; never reads.
    virtual StoredRow *heldRow(int i) const = 0;
    virtual void append(RowPtr row) = 0;
    virtual void removeAt(int i) = 0;
    virtual void clear() = 0;
    // After a write: the row's stored key may be new (an insert numbered it, an edit changed it).
    virtual void keyChanged(StoredRow *row) = 0;
    // Lets go of the row so that the next row() reads it again; false when this store cannot
    // read rows itself.
    virtual bool forget(int i) = 0;
};
