#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class RecordSet;
struct Refusal;

// The boxes of a record editor and the columns of one table they show. Each box takes its
// column's width and is read trimmed or as typed. The binding remembers the state of its boxes
// when they were last loaded or saved, so the editor can tell that something was changed.
class BoxBinding
{
public:
    enum class Trim { AsTyped, Trimmed };
    // How a column's width is kept: typing stops at it; or nothing is cut and a longer text is
    // refused at save (boxes that pickers and stored rows fill); or there is none to keep.
    enum class Width { LimitTyping, CheckAtSave, None };

    struct Box
    {
        QWidget *widget;
        QString column;
        int width; // 0: unlimited
        Trim trim;
        Width mode;
        QString caption; // how messages name the box
    };

    explicit BoxBinding(QString table);

    // Binds a QLineEdit, an editable QComboBox or a QPlainTextEdit to `column`.
    template <class W>
    W *bind(W *box, const QString &column, Trim trim = Trim::AsTyped,
            Width width = Width::LimitTyping)
    {
        add(box, column, trim, width);
        return box;
    }
    void add(QWidget *box, const QString &column, Trim trim, Width width);
    void setCaption(const QString &column, const QString &caption);
    // A widget without a column whose state still counts as input (dates, ticks).
    void watch(QWidget *widget);

    QString table() const { return m_table; }
    const QList<Box> &boxes() const { return m_boxes; }
    const Box *box(const QString &column) const;
    const Box *named(const QString &objectName) const;
    QWidget *widget(const QString &column) const;

    // The box's text under its trim rule; empty for a column without a box.
    QString text(const QString &column) const;
    QString text(const Box &box) const;
    void setText(const QString &column, const QString &text);

    // Every box from the set's current row, except the columns in `skip`.
    void load(const RecordSet &set, const QStringList &skip = {});
    // Empties the boxes of `columns`.
    void clear(const QStringList &columns);
    void clearAll();

    // The first box holding more characters than its column, as a refusal naming it.
    std::optional<Refusal> tooLong(const QString &caption) const;

    // The boxes as they are now count as unchanged; before the first call nothing counts as
    // changed.
    void markClean();
    bool changed() const;

    // Reading and typing into any kind of box the editors use.
    static QString textOf(const QWidget *box);
    static bool setTextOf(QWidget *box, const QString &text);

private:
    QStringList state() const;

    QString m_table;
    QList<Box> m_boxes;
    QList<QWidget *> m_watched;
    QStringList m_clean;
    bool m_marked = false;
};
