#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

// Typing into and reading the boxes of a screen by objectName, whatever kind of box it is.
// A missing box reads as "<missing name>", so a comparison names it.
namespace Boxes {

inline QWidget *find(QWidget &screen, const QString &name)
{
    return screen.findChild<QWidget *>(name);
}

inline bool type(QWidget &screen, const QString &name, const QString &text)
{
    QWidget *w = find(screen, name);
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

inline QString text(QWidget &screen, const QString &name)
{
    QWidget *w = find(screen, name);
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    return QStringLiteral("<missing %1>").arg(name);
}

} // namespace Boxes
