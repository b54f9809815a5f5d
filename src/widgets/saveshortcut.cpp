/*
 * Binds the standard Save key sequence on the button's window to a click on that button. A weak
 * pointer guards the click, so a deleted button makes the shortcut do nothing.
 */
#include "saveshortcut.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

void addSaveShortcut(QAbstractButton *save)
{
    auto *shortcut = new QShortcut(QKeySequence::Save, save->window());
    // The lambda outlives nothing: its context is the button, yet QPointer still covers a press
    // arriving mid-deletion.
    QPointer<QAbstractButton> button(save);
    QObject::connect(shortcut, &QShortcut::activated, save, [button] {
        if (!button || !button->isEnabled() || !button->isVisible())
            return;
        if (button->focusPolicy() != Qt::NoFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
    });
}
