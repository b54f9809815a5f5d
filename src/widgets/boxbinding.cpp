/*
 * Binds editor widgets to the columns of one table and reads and writes them through textOf and
 * setTextOf, which choose by the widget's type. add stores each box with its column's width from
 * Schema, and tooLong checks that width at save. state lists the boxes' texts followed by the
 * watched widgets' texts. markClean stores that list and changed compares the current one against
 * it, so markClean must run again after each load or save.
 */
#include "boxbinding.h"

#include "model/recordset.h"
#include "model/refusal.h"
#include "model/schema.h"
#include "textlimitbox.h"
#include "tickdateedit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

BoxBinding::BoxBinding(QString table) : m_table(std::move(table)) {}

void BoxBinding::add(QWidget *widget, const QString &column, Trim trim, Width width)
{
    // Width::None stores 0, which tooLong skips. Both other modes keep the schema width, so
    // tooLong checks LimitTyping boxes as well as CheckAtSave ones.
    const int n = width == Width::None ? 0 : Schema::maxLength(m_table, column);
    if (width == Width::LimitTyping && n > 0) {
        // Whole characters, as the database counts them (never half of a surrogate pair).
        if (auto *e = qobject_cast<QLineEdit *>(widget))
            TextLimit::apply(e, n);
        else if (auto *c = qobject_cast<QComboBox *>(widget); c && c->lineEdit())
            TextLimit::apply(c->lineEdit(), n);
    }
    // The caption starts as the column name until setCaption replaces it.
    m_boxes << Box{widget, column, n, trim, width, column};
}

void BoxBinding::setCaption(const QString &column, const QString &caption)
{
    // Matches the column exactly, unlike box(), which ignores case; every box bound to that column
    // gets the caption.
    for (Box &b : m_boxes)
        if (b.column == column)
            b.caption = caption;
}

void BoxBinding::watch(QWidget *widget)
{
    m_watched << widget;
}

const BoxBinding::Box *BoxBinding::box(const QString &column) const
{
    for (const Box &b : m_boxes)
        if (b.column.compare(column, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const BoxBinding::Box *BoxBinding::named(const QString &objectName) const
{
    for (const Box &b : m_boxes)
        if (b.widget->objectName() == objectName)
            return &b;
    return nullptr;
}

QWidget *BoxBinding::widget(const QString &column) const
{
    const Box *b = box(column);
    return b ? b->widget : nullptr;
}

QString BoxBinding::text(const Box &b) const
{
    const QString t = textOf(b.widget);
    return b.trim == Trim::Trimmed ? t.trimmed() : t;
}

QString BoxBinding::text(const QString &column) const
{
    const Box *b = box(column);
    return b ? text(*b) : QString();
}

void BoxBinding::setText(const QString &column, const QString &text)
{
    if (const Box *b = box(column))
        setTextOf(b->widget, text);
}

void BoxBinding::load(const RecordSet &set, const QStringList &skip)
{
    // setTextOf leaves date edits, tick dates and buttons as they are, so loading fills only the
    // text boxes; `skip` is matched case-sensitively.
    for (const Box &b : std::as_const(m_boxes))
        if (!skip.contains(b.column))
            setTextOf(b.widget, set.value(b.column).toString());
}

void BoxBinding::clear(const QStringList &columns)
{
    for (const QString &column : columns)
        setText(column, QString());
}

void BoxBinding::clearAll()
{
    for (const Box &b : std::as_const(m_boxes))
        setTextOf(b.widget, QString());
}

std::optional<Refusal> BoxBinding::tooLong(const QString &caption) const
{
    for (const Box &b : m_boxes) {
        // A width of 0 or less means there is nothing to keep.
        if (b.width <= 0)
            continue;
        // Example: a box of width 10 holding 12 characters gives a refusal quoting 10 and 12 with
        // the box's caption; only the first such box in binding order is reported.
        const int n = TextLimit::count(text(b));
        if (n > b.width)
            return Refusal{caption,
                           QStringLiteral("“%1”最多可保存 %2 个字符，现有 %3 个，请删减后再保存。")
                               .arg(b.caption)
                               .arg(b.width)
                               .arg(n),
                           b.widget->objectName()};
    }
    return std::nullopt;
}

QStringList BoxBinding::state() const
{
    QStringList out;
    for (const Box &b : m_boxes)
        out << textOf(b.widget);
    // Watched widgets come after every box, and the lists are compared element by element, so the
    // order must not change between markClean and changed.
    for (const QWidget *w : m_watched)
        out << textOf(w);
    return out;
}

void BoxBinding::markClean()
{
    m_clean = state();
    m_marked = true;
}

bool BoxBinding::changed() const
{
    return m_marked && state() != m_clean;
}

QString BoxBinding::textOf(const QWidget *w)
{
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return m->toPlainText();
    if (auto *d = qobject_cast<const QDateTimeEdit *>(w))
        return d->dateTime().toString(Qt::ISODate);
    // An unticked date reads as empty, so ticking or unticking it counts as a change.
    if (auto *t = qobject_cast<const TickDateEdit *>(w))
        return t->isChecked() ? t->date().toString(Qt::ISODate) : QString();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

bool BoxBinding::setTextOf(QWidget *w, const QString &text)
{
    // Returns false for the kinds it cannot fill (date edits, tick dates, buttons, anything else)
    // and leaves them untouched.
    if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        m->setPlainText(text);
    else
        return false;
    return true;
}
