/*
 * Shows the refusal through the current Seams with only an OK button. If the refusal names a focus
 * widget, it is looked up by object name under `screen`, every stacked widget enclosing it shows
 * its page, and the widget takes the focus.
 */
#include "showrefusal.h"

#include "seams.h"

#include <QStackedWidget>
#include <QWidget>

namespace {
// A box on a tab page that is not shown cannot take the focus: show its page first.
void bringToFront(QWidget *w)
{
    // At each QStackedWidget ancestor the child on the path becomes current, so nested stacks all
    // show.
    for (QWidget *child = w, *p = w->parentWidget(); p; child = p, p = p->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(p))
            stack->setCurrentWidget(child);
}

Seams::Icon iconOf(Refusal::Icon icon)
{
    switch (icon) {
    case Refusal::Icon::Warning:
        return Seams::Icon::Warning;
    case Refusal::Icon::Error:
        return Seams::Icon::Error;
    case Refusal::Icon::Question:
        return Seams::Icon::Question;
    case Refusal::Icon::Information:
        break;
    }
    return Seams::Icon::Information;
}
} // namespace

void showRefusal(QWidget *screen, const Refusal &r)
{
    Seams::current().message(screen, r.caption, r.text, iconOf(r.icon), Seams::Ok);
    if (r.focus.isEmpty() || !screen)
        return;
    if (auto *w = screen->findChild<QWidget *>(r.focus)) {
        bringToFront(w);
        w->setFocus();
    }
}
