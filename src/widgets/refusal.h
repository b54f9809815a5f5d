#pragma once

#include "seams.h"

#include <QString>

// Why a save or an action is refused: the message box's caption and text, and the box (by
// objectName, empty for none) that gets the focus so the operator can put it right.
struct Refusal
{
    QString caption;
    QString text;
    QString focus;
    Seams::Icon icon = Seams::Icon::Information;
};

// Shows the refusal over `screen` with an OK button, brings the focus box's page to the front
// and puts the focus there.
void showRefusal(QWidget *screen, const Refusal &refusal);
