#pragma once

#include "widgets/boxbinding.h"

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
    return w && BoxBinding::setTextOf(w, text);
}

inline QString text(QWidget &screen, const QString &name)
{
    if (QWidget *w = find(screen, name))
        return BoxBinding::textOf(w);
    return QStringLiteral("<missing %1>").arg(name);
}

} // namespace Boxes
