/*
 * Builds a tab chain by walking the widget tree. A tab widget contributes its pages in index
 * order, and other containers contribute their visible child widgets in reading order. Leaf
 * widgets that accept Tab join the chain, and consecutive pairs are then linked with setTabOrder.
 * An application-wide event filter applies this once to each of the program's own dialogs, on its
 * first Show, and marks the dialog with a property.
 */
#include "taborder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>

namespace {

// Widgets that take the focus as one piece, whatever they hold inside.
bool isLeaf(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTabBar *>(w);
}

bool takesTab(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// Direct child widgets in reading order: rows top to bottom (a widget whose top lies above
// the middle of the row's first widget belongs to that row), each row left to right.
QList<QWidget *> readingOrder(QWidget *parent)
{
    QList<QWidget *> children;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !w->isHidden())
            children << w;
    if (qobject_cast<QStackedWidget *>(parent))
        return children; // pages: their own order
    std::stable_sort(children.begin(), children.end(), [](QWidget *a, QWidget *b) {
        return a->geometry().top() < b->geometry().top();
    });
    QList<QWidget *> out;
    // Example: children with tops 0 (height 20, middle 10), 8 and 30. The widget at 8 has top ≤ 10
    // and joins the first row, while the one at 30 starts a second row. Each row is then sorted by
    // its left edge.
    for (int i = 0; i < children.size();) {
        const int rowMiddle = children[i]->geometry().center().y();
        int j = i + 1;
        while (j < children.size() && children[j]->geometry().top() <= rowMiddle)
            ++j;
        QList<QWidget *> row = children.mid(i, j - i);
        std::stable_sort(row.begin(), row.end(), [](QWidget *a, QWidget *b) {
            return a->geometry().left() < b->geometry().left();
        });
        out << row;
        i = j;
    }
    return out;
}

void collect(QWidget *parent, QList<QWidget *> &chain)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
        // Pages come from widget(i) rather than children(), so the tab bar and the inner stack are
        // not read as content.
        for (int i = 0; i < tabs->count(); ++i)
            collect(tabs->widget(i), chain);
        return;
    }
    for (QWidget *w : readingOrder(parent)) {
        if (isLeaf(w)) {
            // A leaf that refuses Tab, or that forwards focus through a proxy, is left out, and
            // its inside is never entered.
            if (takesTab(w))
                chain << w;
        } else {
            collect(w, chain);
        }
    }
}

class DialogWatcher : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            // Qt's own dialogs (message boxes, file dialogs) keep their order.
            const bool ours =
                dialog && !QByteArray(dialog->metaObject()->className()).startsWith('Q');
            if (ours && !dialog->property("k7TabsOrdered").toBool()) {
                dialog->setProperty("k7TabsOrdered", true);
                orderTabsAsShown(dialog);
            }
        }
        // Returning false lets the Show event continue normally.
        return false;
    }
};

} // namespace

void orderTabsAsShown(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> chain;
    collect(root, chain);
    // With fewer than two widgets in the chain nothing is changed.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void orderTabsOfEveryDialog(QObject *owner)
{
    // The filter is a child of `owner`. Deleting the owner deletes the filter, and Qt removes a
    // deleted filter from the application.
    qApp->installEventFilter(new DialogWatcher(owner));
}
